/*
 * Turns the results stored in an output folder into HTML pages, JSON files and JUnit XML, and
 * joins the folders of several shards into one before doing the same. writeReports loads
 * everything from disk into one ClassResults and hands it to each writer in turn, so a report
 * shows what was saved, not what a run still holds in memory. The pages link to each other and to
 * the pictures by relative paths, which ties them to the layout submissions/ID/TEST and
 * reference/TEST under the output folder. The writers do not create folders: those of the
 * submissions have to exist first. mergeShards therefore copies all the data into place and calls
 * writeReports last.
 */
#include "report.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamWriter>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "results.h"

namespace fs = std::filesystem;

namespace grade {
namespace {

// The most that a page shows of one output file, in bytes, so that a program printing in an
// endless loop cannot swell its page.
const qint64 kShownBytes = 64 * 1024;

QString q(const std::string& text) { return QString::fromStdString(text); }

std::string number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// A file's text for a page: cut where it is long, and as UTF-8 with
// anything else replaced, so that no byte of it is taken for markup.
QString shownText(const fs::path& path) {
    // A file that is missing or cannot be opened gives an empty text, so the page is still
    // written, with an empty box in that place.
    QFile file(q(path.string()));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    QByteArray bytes = file.read(kShownBytes);
    // The cut counts bytes and may fall inside a character of several bytes; the broken piece then
    // shows as a replacement character.
    QString text = QString::fromUtf8(bytes);
    // Asked after the read: a file of exactly 65536 bytes is at its end and gets no note, one of
    // 65537 bytes does.
    if (!file.atEnd())
        text += "\n[... cut: the whole file is " + QString::number(file.size()) + " bytes]";
    return text;
}

// Replaces the file if it exists; its folder must be there already. QFile buffers what is written,
// so a full disk may show up only at the flush, which is why that is checked as well.
void saveFile(const std::string& path, const QByteArray& bytes) {
    QFile file(q(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) < 0 ||
        !file.flush())
        throw std::runtime_error("cannot write " + path);
}

// An HTML page written through the XML writer, which escapes every text and
// attribute; elements are always closed with an end tag.
class Page {
public:
    explicit Page(const QString& title) : writer_(&bytes_) {
        bytes_ = "<!DOCTYPE html>\n";
        writer_.setAutoFormatting(true);
        writer_.writeStartElement("html");
        writer_.writeAttribute("lang", "en");
        writer_.writeStartElement("head");
        // The writer keeps an empty element's tag open until the next item is written, so the
        // attribute after it still lands inside the tag; image relies on the same.
        writer_.writeEmptyElement("meta");
        writer_.writeAttribute("charset", "utf-8");
        element("title", title);
        element("style",
                "body{font-family:sans-serif;margin:1em}table{border-collapse:collapse}"
                "td,th{border:1px solid #aaa;padding:.3em .6em;text-align:left}"
                ".passed{background:#cfc}.failed{background:#fcc}.timed-out{background:#fec}"
                ".crashed{background:#f99}.did-not-build{background:#ddd}"
                "pre{background:#f6f6f6;padding:.5em;max-height:30em;overflow:auto;white-space:pre-"
                "wrap}"
                "img{border:1px solid #888;margin:.3em;image-rendering:pixelated}");
        // Closes head. The body opened next stays open for the caller's content until save closes
        // it.
        writer_.writeEndElement();
        writer_.writeStartElement("body");
        element("h1", title);
    }

    void element(const QString& tag, const QString& text) {
        writer_.writeStartElement(tag);
        writer_.writeCharacters(text);
        writer_.writeEndElement();
    }
    // Leaves the element open: what is written next goes inside it until the matching end.
    void start(const QString& tag, const QString& cssClass = QString()) {
        writer_.writeStartElement(tag);
        if (!cssClass.isEmpty()) writer_.writeAttribute("class", cssClass);
    }
    // Closes the innermost open element, whichever it is, so calls of start and end have to nest.
    void end() { writer_.writeEndElement(); }
    void link(const QString& href, const QString& text) {
        writer_.writeStartElement("a");
        writer_.writeAttribute("href", href);
        writer_.writeCharacters(text);
        writer_.writeEndElement();
    }
    void image(const QString& src, const QString& alt) {
        writer_.writeEmptyElement("img");
        writer_.writeAttribute("src", src);
        writer_.writeAttribute("alt", alt);
    }
    void text(const QString& text) { writer_.writeCharacters(text); }

    // Call it once and last. It closes just two elements, so each start must have had its end by
    // now, or body and html would stay open in the saved page.
    void save(const std::string& path) {
        writer_.writeEndElement();  // body
        writer_.writeEndElement();  // html
        saveFile(path, bytes_);
    }

private:
    // Declared before writer_, which holds its address: members are built in this order and
    // destroyed in reverse, so the array outlives the writer.
    QByteArray bytes_;
    QXmlStreamWriter writer_;
};

// A space in a class attribute would separate two classes, so "timed out" becomes "timed-out", the
// name that the style sheet in Page uses. A new kind of result needs a rule there to get a colour.
QString cssClass(const std::string& result) { return q(result).replace(' ', '-'); }

// Relative to the output folder, where index.html lies. writeTestPage builds the same path for
// saving, so the two have to change together.
QString testPage(const SubmissionResult& submission, const TestResult& test) {
    return q("submissions/" + submission.id + "/" + test.name + ".html");
}

// The heading cells come from the class's tests and the others from each submission's own tests,
// by position and not by name. The columns fit only if every submission lists all tests in the
// class's order.
void writeIndex(const std::string& out, const ClassResults& results) {
    Page page("Grades");
    page.start("table");
    page.start("tr");
    page.element("th", "Submission");
    page.element("th", "Score");
    for (const TestSummary& test : results.tests) page.element("th", q(test.name));
    page.end();
    for (const SubmissionResult& submission : results.submissions) {
        page.start("tr");
        page.element("td", q(submission.name));
        page.element("td", q(number(submission.score()) + " / " + number(submission.maxScore())));
        for (const TestResult& test : submission.tests) {
            page.start("td", cssClass(test.result));
            page.link(testPage(submission, test), q(test.result));
            page.end();
        }
        page.end();
    }
    page.end();
    page.save(out + "/index.html");
}

// Each picture once: the submitted one where it is the same, the diff
// picture (expected, submitted and the differences) where it differs, the
// expected one where the run wrote none.
void writePictures(Page& page, const TestResult& test) {
    for (const PictureResult& picture : test.pictures) {
        QString name = q(picture.name);
        page.element("h2",
                     "Picture " + name + (picture.same ? ": the same" : ": " + q(picture.message)));
        if (picture.same) {
            // Relative to the test's page, which lies beside the folder named after the test.
            page.image(q(test.name) + "/pictures/" + name, "submitted " + name);
        } else if (picture.hasDiff) {
            page.element("p", "Expected, submitted, and the differing pixels in red:");
            page.image(q(test.name) + "/pictures/diff-" + name, "differences in " + name);
        } else {
            page.element("p", "Expected:");
            // Two steps up lead from submissions/ID to the output folder, where the reference's
            // pictures are kept once for all submissions.
            page.image("../../reference/" + q(test.name) + "/pictures/" + name, "expected " + name);
        }
    }
}

void writeTestPage(const std::string& out, const SubmissionResult& submission,
                   const TestResult& test) {
    Page page(q(submission.name + ": " + test.name));
    page.start("p", cssClass(test.result));
    page.text(q(test.result + (test.message.empty() ? "" : ": " + test.message)));
    page.end();
    page.link("../../index.html", "All submissions");
    fs::path folder = fs::path(out) / "submissions" / submission.id;
    // Without a build there was no run, so the log takes the place of exit status, pictures and
    // output.
    if (test.result == kDidNotBuild) {
        page.element("h2", "The build");
        page.element("pre", q(submission.buildLog));
    } else {
        // A signal other than 0 means that the program was ended by it, and the exit status is
        // then left out.
        page.element("p", q(test.signal != 0 ? "Ended by signal " + std::to_string(test.signal)
                                             : "Exit status " + std::to_string(test.exitStatus)));
        writePictures(page, test);
        fs::path reference = fs::path(out) / "reference" / test.name;
        page.element("h2", "Expected output");
        page.element("pre", shownText(reference / "stdout.txt"));
        page.element("h2", "Submitted output");
        page.element("pre", shownText(folder / test.name / "stdout.txt"));
        page.element("h2", "Standard error (where a failure says its place)");
        page.element("pre", shownText(folder / test.name / "stderr.txt"));
    }
    page.save((folder / (test.name + ".html")).string());
}

// The status knows two values, so a crash or a failed build counts as "failed" too; the output
// text begins with the exact result.
QJsonObject autograderJson(const SubmissionResult& submission) {
    QJsonArray tests;
    for (const TestResult& test : submission.tests)
        tests.append(QJsonObject{
            {"name", q(test.name)},
            {"score", test.score},
            {"max_score", test.maxScore},
            {"status", test.result == kPassed ? "passed" : "failed"},
            {"output", q(test.result + (test.message.empty() ? "" : ": " + test.message))}});
    return {{"score", submission.score()}, {"tests", tests}};
}

// The class file's entry of a submission: its autograder results, each
// test with the result that its cell shows.
QJsonObject classJson(const SubmissionResult& submission) {
    // autograderJson adds the tests in the submission's order, so index i means the same test in
    // both lists. toArray and toObject return copies, so each changed test has to be put back into
    // the array, and the array back into json.
    QJsonObject json = autograderJson(submission);
    QJsonArray tests = json["tests"].toArray();
    for (int i = 0; i < tests.size(); ++i) {
        QJsonObject test = tests[i].toObject();
        test["result"] = q(submission.tests[size_t(i)].result);
        tests[i] = test;
    }
    json["tests"] = tests;
    return json;
}

void writeJsonFiles(const std::string& out, const ClassResults& results) {
    QJsonArray submissions;
    for (const SubmissionResult& submission : results.submissions) {
        // Not to be confused with result.json in the same folder, from which readSubmissionResult
        // loads the data: the report leaves that one as it is, so the reports can be written
        // again.
        saveFile(out + "/submissions/" + submission.id + "/results.json",
                 QJsonDocument(autograderJson(submission)).toJson());
        QJsonObject json = classJson(submission);
        json["id"] = q(submission.id);
        json["name"] = q(submission.name);
        json["max_score"] = submission.maxScore();
        json["built"] = submission.built;
        submissions.append(json);
    }
    QJsonArray tests;
    for (const TestSummary& test : results.tests)
        tests.append(QJsonObject{{"name", q(test.name)}, {"points", test.points}});
    saveFile(out + "/results.json",
             QJsonDocument(QJsonObject{{"tests", tests}, {"submissions", submissions}}).toJson());
}

// JUnit tells a failure, a test that ran and gave the wrong answer, from an error, here any other
// result but a pass. Five tests with three passed, one failed and one timed out give tests 5,
// failures 1 and errors 1.
void writeJunit(const std::string& out, const ClassResults& results) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("testsuites");
    xml.writeAttribute("name", "supportlib-grade");
    for (const SubmissionResult& submission : results.submissions) {
        // Summed in a loop of its own because the suite's attributes must be written before its
        // first test case.
        int failures = 0, errors = 0;
        double seconds = 0;
        for (const TestResult& test : submission.tests) {
            failures += test.result == kFailed;
            errors += test.result != kFailed && test.result != kPassed;
            seconds += test.seconds;
        }
        xml.writeStartElement("testsuite");
        xml.writeAttribute("name", q(submission.name));
        xml.writeAttribute("tests", QString::number(submission.tests.size()));
        xml.writeAttribute("failures", QString::number(failures));
        xml.writeAttribute("errors", QString::number(errors));
        xml.writeAttribute("time", QString::number(seconds, 'f', 3));
        for (const TestResult& test : submission.tests) {
            xml.writeStartElement("testcase");
            xml.writeAttribute("classname", q(submission.name));
            xml.writeAttribute("name", q(test.name));
            xml.writeAttribute("time", QString::number(test.seconds, 'f', 3));
            if (test.result != kPassed) {
                xml.writeStartElement(test.result == kFailed ? "failure" : "error");
                xml.writeAttribute("message", q(test.message));
                xml.writeAttribute("type", q(test.result));
                xml.writeCharacters(q(test.result + ": " + test.message));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    // Also closes the testsuites element, which is still open here.
    xml.writeEndDocument();
    saveFile(out + "/junit.xml", bytes);
}

}  // namespace

// Five one-point tests of lab1 with three passed, one failed and one timed out give "lab1: 3 / 5
// (3 of 5 passed, 1 failed, 1 timed out)". The map sorts the kinds by name, so the order does not
// depend on that of the tests. A failed build is told once through built, not counted per test.
std::string summaryLine(const SubmissionResult& result) {
    std::string line = result.name + ": " + number(result.score()) + " / " +
                       number(result.maxScore()) + " (" + std::to_string(result.passed()) + " of " +
                       std::to_string(result.tests.size()) + " passed";
    if (!result.built) line += ", did not build";
    std::map<std::string, int> others;
    for (const TestResult& test : result.tests)
        if (test.result != kPassed && test.result != kDidNotBuild) ++others[test.result];
    for (const auto& [kind, count] : others) line += ", " + std::to_string(count) + " " + kind;
    return line + ")";
}

void writeReports(const std::string& out) {
    ClassResults results = readClassResults(out);
    writeIndex(out, results);
    for (const SubmissionResult& submission : results.submissions)
        for (const TestResult& test : submission.tests) writeTestPage(out, submission, test);
    writeJsonFiles(out, results);
    writeJunit(out, results);
}

void mergeShards(const std::string& out, const std::vector<std::string>& shards) {
    if (shards.empty()) throw std::runtime_error("merge: no shard to merge");
    // This has to come before anything is removed: clearing the output folder would otherwise
    // delete that shard's own submissions. equivalent compares the folders themselves, so two
    // spellings of one path are caught too.
    for (const std::string& shard : shards)
        if (fs::exists(out) && fs::equivalent(out, shard))
            throw std::runtime_error("merge: the output folder is one of the shards");
    // Submissions left from an earlier merge would look like duplicates below. If a later check
    // throws, the folder keeps what was copied so far, and the next merge clears it here.
    fs::remove_all(fs::path(out) / "submissions");
    fs::create_directories(fs::path(out) / "submissions");
    std::string classFile;
    for (const std::string& shard : shards) {
        std::ifstream in(fs::path(shard) / "class.json", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // The stream is in a failed state if class.json could not be opened.
        if (!in) throw std::runtime_error("merge: " + shard + " holds no graded class");
        // The first shard's file is the measure for the rest, compared byte for byte: test names,
        // points and their order all have to agree.
        if (classFile.empty())
            classFile = text.str();
        else if (text.str() != classFile)
            throw std::runtime_error("merge: " + shard + " graded other tests");
        for (const fs::directory_entry& entry :
             fs::directory_iterator(fs::path(shard) / "submissions")) {
            // The folder's name identifies a submission across shards. A second one of the same
            // name stops the merge before its files could mix with the first's.
            fs::path target = fs::path(out) / "submissions" / entry.path().filename();
            if (fs::exists(target))
                throw std::runtime_error("merge: " + entry.path().filename().string() +
                                         " is in two shards");
            fs::copy(entry.path(), target, fs::copy_options::recursive);
        }
    }
    // The shards share the same tests, so the first one's reference serves for all. The old folder
    // goes first because copy, without an overwrite option, fails on files that exist.
    fs::remove_all(fs::path(out) / "reference");
    fs::copy(fs::path(shards.front()) / "reference", fs::path(out) / "reference",
             fs::copy_options::recursive);
    fs::copy_file(fs::path(shards.front()) / "class.json", fs::path(out) / "class.json",
                  fs::copy_options::overwrite_existing);
    // Last, since it reads class.json and the submissions from the merged folder.
    writeReports(out);
}

}  // namespace grade
