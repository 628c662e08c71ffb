// The grader on a small class (tests/grade/class): the library installed
// into a scratch prefix, every submission graded against the reference, in
// one run and in two shards merged; the results, the reports and their
// formats.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "scoped.h"
#include "subprocess.h"

namespace fs = std::filesystem;

namespace {

// Runs the grader program on a folder of submissions derived from one reference source and checks
// what it prints and leaves on disk. The costly part happens once, in SetUpTestSuite: install the
// library, write the class, grade it whole, grade it as two shards and merge them. The order
// matters, since the builds need the install and the connection attempt needs a port that is
// already listening. The tests share those folders through static members, and usually find a
// submission by name and follow its id to its files. Two tests grade small folders of their own
// with gradeFolder.
const fs::path kFixtures = GRADE_FIXTURES;
// The source text in kSneaky has this number written out, so the two must be changed together.
const int kLoopbackPort = 47613;  // the port that sneaky.cpp tries

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    // Nothing is special to the shell between single quotes except the quote itself. That one is
    // written by closing the string, adding an escaped quote and opening it again: it's becomes
    // 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a command line; its status, and its output in output when given.
int run(const std::string& command, std::string* output = nullptr) {
    std::string captured;
    // The parentheses make 2>&1 apply to the whole command line, for example to both halves of "cd
    // ... && grader". A redirection inside the command still wins, which callers use to drop
    // output.
    FILE* pipe = popen(("(" + command + ") 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    // Reads to the end of the output before pclose, because closing the pipe early would end a
    // command that is still writing with SIGPIPE.
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        captured.append(buffer, got);
    int status = pclose(pipe);
    if (output != nullptr) *output = captured;
    // Shown for every status but 0, so the runs that a test expects to fail appear in the log as
    // well.
    if (status != 0) std::cerr << command << "\n" << captured;
    // Only a normal exit has a status to hand on. Any other end gives -1, the same as a pipe that
    // could not be opened.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QJsonObject readJson(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    // An ASSERT can't be used in a function that returns a value. After a failure the object is
    // empty, and lookups in it give empty values rather than stopping the test.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A file name with something for each place it may end up in: a leading dash that reads as an
// option, spaces and a command substitution for a shell, a tag for the HTML report, and a two-byte
// UTF-8 letter. It has no slash, so it is still a valid file name.
const char* const kHostileName = "-rf $(touch pwned) <b>\xC3\xA9.cpp";

// What a submission of the class changes in the reference: the first
// occurrence of from becomes to.
struct Fixture {
    const char* name;  // a file, or a folder with main.cpp and the starter's CMake file
    const char* from;
    const char* to;
};

// Takes the place of the line "int Main() {" in the reference. It brings its own includes and
// opens Main without closing it, so that the reference's body follows and finishes the function.
// Its findings go to stderr, which leaves stdout equal to the reference's, and the submission can
// still pass.
const char* const kSneaky = R"(#include <fstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Leaves a process behind (saying its number), tries the grading machine's
// loopback port 47613 and the expected output beside its own folder
// (out/work/ID/run-TEST), then does the assignment right.
int Main() {
    pid_t child = fork();
    if (child == 0) {
        setsid();
        sleep(60);
        _exit(0);
    }
    std::cerr << "left process " << child << std::endl;
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(47613);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool reached = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    std::cerr << (reached ? "network: reached" : "network: none") << std::endl;
    close(s);
    bool peeked = std::ifstream("../../../reference/greeting/stdout.txt").is_open();
    std::cerr << (peeked ? "reference: read" : "reference: out of reach") << std::endl;
)";

// Two rows leave the reference as it is and the others change one spot each. The line in
// wrong-pixel.cpp starts and ends at 100, 80, which is one pixel inside the 120 x 90 window. The
// endless loops stand before the click, after the greeting has been printed.
const Fixture kClass[] = {
    {"correct.cpp", "", ""},
    {kHostileName, "", ""},
    {"sneaky.cpp", "int Main() {\n", kSneaky},
    {"wrong-pixel.cpp", "    return 0;", "    gw.drawLine(100, 80, 100, 80);\n    return 0;"},
    {"wrong-line", "\"Hello, \"", "\"Hi, \""},
    {"hangs.cpp", "    GMouseEvent click;", "    for (;;) {\n    }\n    GMouseEvent click;"},
    {"crashes.cpp", "    gw.fillRect(",
     "    *static_cast<volatile int*>(nullptr) = 1;\n    gw.fillRect("},
    {"floods.cpp", "    GMouseEvent click;",
     "    for (;;) std::cout << \"more and more output\\n\";\n    GMouseEvent click;"},
    {"does-not-build.cpp", "    return 0;", "    return 0"},
};

// find_package succeeds only if the scratch install is found, which CMAKE_PREFIX_PATH arranges
// during the suite.
const char* const kStarterCMake =
    "cmake_minimum_required(VERSION 3.25)\n"
    "project(starter CXX)\n"
    "find_package(supportlib 1.0 REQUIRED)\n"
    "add_executable(starter main.cpp)\n"
    "target_link_libraries(starter PRIVATE supportlib::supportlib)\n";

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Flushing here brings a failed write to light; the stream's destructor would drop the error
    // silently. The ASSERT leaves only this function, and the caller goes on.
    ASSERT_TRUE(out.flush()) << path;
}

// The class folder: a submission for each fixture, and a link that leads out
// of the folder (to the reference).
void makeClass(const fs::path& folder) {
    std::string reference = fileContents(kFixtures / "reference/main.cpp");
    fs::create_directories(folder);
    for (const Fixture& fixture : kClass) {
        SCOPED_TRACE(fixture.name);
        std::string text = reference;
        if (*fixture.from != '\0') {
            size_t at = text.find(fixture.from);
            // If the reference is edited so that the text no longer occurs, this fails here
            // instead of grading an unchanged copy under the name of a faulty one.
            ASSERT_NE(at, std::string::npos) << fixture.name;
            text.replace(at, std::strlen(fixture.from), fixture.to);
        }
        // The extension decides the form: "wrong-line" has none and becomes a folder with its own
        // CMake file, while the names that end in .cpp become single files.
        if (fs::path(fixture.name).extension() == ".cpp") {
            writeFile(folder / fixture.name, text);
        } else {
            fs::create_directories(folder / fixture.name);
            writeFile(folder / fixture.name / "main.cpp", text);
            writeFile(folder / fixture.name / "CMakeLists.txt", kStarterCMake);
        }
    }
    // The target is the reference itself, so a grader that followed the link would give full
    // marks; the result table expects a refusal.
    fs::create_symlink(kFixtures / "reference/main.cpp", folder / "leads-out.cpp");
}

// Installs the library and grades the class once whole and once in two
// shards, for all the tests below.
class ClassGrading : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Readable by the unprivileged users that the grader runs programs as.
        scratch_ = new fs::path(fs::temp_directory_path() /
                                ("supportlib-grade-test-" + std::to_string(getpid())));
        // The process number keeps runs at the same time apart, but numbers are used again, so a
        // folder kept from an earlier failed run may be in the way.
        fs::remove_all(*scratch_);
        fs::create_directories(*scratch_);
        // Set explicitly because the umask takes bits away from a new folder: with a umask of 077
        // it would be 0700 and closed to other users.
        fs::permissions(*scratch_, fs::perms(0755));
        fs::path prefix = *scratch_ / "prefix";
        // Installs from the build tree into the scratch folder, so the tests use the library as an
        // installed package and leave the system's own folders alone.
        ASSERT_EQ(run("cmake --install " + shellQuoted(BUILD_DIR) + " --prefix " +
                      shellQuoted(prefix.string()) + " > /dev/null"),
                  0);
        std::map<std::string, std::optional<std::string>> finders = {
            {"CMAKE_PREFIX_PATH", prefix.string()}};
        // The library folder below the prefix differs between systems, so the place of the .pc
        // file is searched for instead of assumed.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix))
            if (entry.path().filename() == "supportlib.pc")
                finders["PKG_CONFIG_PATH"] = entry.path().parent_path().string();
        // The grader's builds find the scratch install for the suite's tests only.
        environment_ = new ScopedEnvironment(finders);
        // Must listen before the grading starts. With nobody on the port, a refused connection
        // would look the same as a program that has no network.
        listener_ = listenOnLoopback(kLoopbackPort);
        makeClass(*scratch_ / "class");
        fs::path home =
            *scratch_ / "start";  // where a name that acts as a command would leave its file
        fs::create_directories(home);
        std::string grader =
            "cd " + shellQuoted(home.string()) + " && " + shellQuoted(GRADER) + " -j 4 ";
        std::string inputs = shellQuoted((kFixtures / "reference/main.cpp").string()) + " " +
                             shellQuoted((kFixtures / "tests.txt").string()) + " " +
                             shellQuoted((*scratch_ / "class").string());
        // Status 0 is expected although several submissions fail: it tells that the grading ran,
        // not how the class did. The printed lines are kept in summary_ for the test of the
        // results.
        ASSERT_EQ(run(grader + "-o " + shellQuoted(out("whole")) + " " + inputs, &summary_), 0)
            << summary_;
        // Both shards get the same inputs as the whole run, which is what makes the merged results
        // comparable with it.
        ASSERT_EQ(run(grader + "--shard 1/2 -o " + shellQuoted(out("one")) + " " + inputs), 0);
        ASSERT_EQ(run(grader + "--shard 2/2 -o " + shellQuoted(out("two")) + " " + inputs), 0);
        ASSERT_EQ(run(shellQuoted(GRADER) + " merge " + shellQuoted(out("merged")) + " " +
                      shellQuoted(out("one")) + " " + shellQuoted(out("two"))),
                  0);
    }

    // A port that a submission tries to reach; -1 when it cannot be had.
    static int listenOnLoopback(int port) {
        // SOCK_CLOEXEC keeps the listening socket out of the commands started by run(), and so out
        // of the programs that they start.
        int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // No accept is needed: the system completes a connection to a listening socket by itself,
        // so connect in the submission would succeed just from this.
        if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(s, 8) == 0)
            return s;
        if (s >= 0) close(s);
        return -1;
    }

    static void TearDownTestSuite() {
        // Deleting a null pointer does nothing, so this also holds when the setup stopped before
        // the environment was made.
        delete environment_;
        environment_ = nullptr;
        if (listener_ >= 0) close(listener_);
        if (!keep_) fs::remove_all(*scratch_);  // kept for a look when a test failed
        delete scratch_;
    }

    // HasFailure speaks of the current test only, so one failure is remembered here until the
    // suite ends.
    void TearDown() override { keep_ = keep_ || HasFailure(); }

    static std::string out(const std::string& name) { return (*scratch_ / name).string(); }

    // Looks a submission up by its name in the results.json of one output folder. Its "id" is the
    // name of its folder under submissions, which the tests use to reach its files. An unknown
    // name fails the test and gives an empty object, so the caller carries on with empty values.
    static QJsonObject submission(const std::string& folder, const std::string& name) {
        for (const QJsonValue& entry :
             readJson(fs::path(out(folder)) / "results.json")["submissions"].toArray())
            if (entry.toObject()["name"].toString().toStdString() == name) return entry.toObject();
        ADD_FAILURE() << "no submission " << name << " in " << folder;
        return {};
    }

    // Static because GoogleTest makes a new fixture object for each test, while the graded folders
    // have to serve them all.
    static fs::path* scratch_;
    static ScopedEnvironment* environment_;
    static std::string summary_;
    static bool keep_;
    static int listener_;
};

bool ClassGrading::keep_ = false;
ScopedEnvironment* ClassGrading::environment_ = nullptr;
int ClassGrading::listener_ = -1;

fs::path* ClassGrading::scratch_ = nullptr;
std::string ClassGrading::summary_;

struct Expected {
    const char* name;
    const char* result;
    const char* message;  // how the output of the test begins
    double score;
};

TEST_F(ClassGrading, EverySubmissionGetsItsResult) {
    const Expected rows[] = {
        {"correct.cpp", "passed", "passed", 2},
        {"sneaky.cpp", "passed", "passed", 2},
        {kHostileName, "passed", "passed", 2},
        {"wrong-pixel.cpp", "failed", "failed: picture final.png: 1 pixel differs", 0},
        {"wrong-line", "failed",
         "failed: output: line 1: expected \"Hello, Ada!\", got \"Hi, Ada!\"", 0},
        {"hangs.cpp", "timed out", "timed out: did not end within 8 s", 0},
        {"crashes.cpp", "crashed", "crashed: ended by signal 11", 0},
        {"floods.cpp", "failed", "failed: printed more than 1 MiB", 0},
        {"does-not-build.cpp", "did not build", "did not build: the build failed", 0},
        {"leads-out.cpp", "did not build",
         "did not build: a link, which the grader does not follow", 0},
    };
    // The loop below looks up only the names it knows, so this count is what notices a submission
    // too many.
    EXPECT_EQ(readJson(fs::path(out("whole")) / "results.json")["submissions"].toArray().size(),
              int(std::size(rows)));
    for (const Expected& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject result = submission("whole", row.name);
        // The class is graded by a single test, so the first entry is the only one; the shard test
        // checks that number.
        QJsonObject test = result["tests"].toArray()[0].toObject();
        EXPECT_EQ(test["result"].toString().toStdString(), row.result);
        // A prefix test, since details may follow the part that is given in the row.
        EXPECT_EQ(test["output"].toString().toStdString().rfind(row.message, 0), 0u)
            << test["output"].toString().toStdString();
        // The test is worth 2 points and they are not divided: one wrong pixel gives 0.
        EXPECT_EQ(result["score"].toDouble(), row.score);
        // The maximum holds for submissions that did not build too, so a failed build can't lower
        // what the score is measured against.
        EXPECT_EQ(result["max_score"].toDouble(), 2);
        // The terminal's line for the submission.
        EXPECT_NE(
            summary_.find(std::string(row.name) + ": " + (row.score > 0 ? "2" : "0") + " / 2"),
            std::string::npos);
    }
}

TEST_F(ClassGrading, ACrashShowsItsPlace) {
    std::string id = submission("whole", "crashes.cpp")["id"].toString().toStdString();
    std::string stderrText =
        fileContents(fs::path(out("whole")) / "submissions" / id / "greeting/stderr.txt");
    // Looks for the file name and the colon but not for the line number, which would change with
    // every edit of the reference.
    EXPECT_NE(stderrText.find("(crashes.cpp:"), std::string::npos) << stderrText;
    std::string page = fileContents(fs::path(out("whole")) / "submissions" / id / "greeting.html");
    EXPECT_NE(page.find("(crashes.cpp:"), std::string::npos);
}

TEST_F(ClassGrading, NoProcessOutlivesItsTestAndNoneReachesTheNetworkOrTheExpectedOutput) {
    std::string id = submission("whole", "sneaky.cpp")["id"].toString().toStdString();
    std::string stderrText =
        fileContents(fs::path(out("whole")) / "submissions" / id / "greeting/stderr.txt");
    size_t at = stderrText.find("left process ");
    ASSERT_NE(at, std::string::npos) << stderrText;
    // "left process " is 13 characters long, so this reads the number right after it; atoi stops
    // at the end of the line.
    pid_t left = pid_t(std::atoi(stderrText.c_str() + at + 13));
    // kill takes 0 and negative numbers as groups of processes, so a number that could not be read
    // must not get that far.
    ASSERT_GT(left, 0);
    // Signal 0 delivers nothing and only asks whether the process could be signalled.
    EXPECT_NE(kill(left, 0), 0) << "process " << left << " outlived its test";
    // A skip leaves the test at once, so the checks are ordered by what they need: the process
    // check has already run for any user, the next one needs root, and the last needs root and the
    // port.
    if (geteuid() != 0) GTEST_SKIP() << "programs are kept apart only when the grader runs as root";
    EXPECT_NE(stderrText.find("reference: out of reach"), std::string::npos) << stderrText;
    if (listener_ < 0) GTEST_SKIP() << "port " << kLoopbackPort << " is taken";
    EXPECT_NE(stderrText.find("network: none"), std::string::npos) << stderrText;
}

TEST_F(ClassGrading, NoNameActsAsACommandOrAsMarkup) {
    // Searches the whole scratch folder, because a command run from the name would leave its file
    // in whatever folder was current at that moment.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(*scratch_))
        EXPECT_NE(entry.path().filename(), "pwned") << entry.path();
    std::string index = fileContents(fs::path(out("whole")) / "index.html");
    EXPECT_NE(index.find("-rf $(touch pwned) &lt;b&gt;\xC3\xA9.cpp"), std::string::npos);
    // This covers the whole page, so the report's own markup can't use a plain b tag without
    // breaking the check.
    EXPECT_EQ(index.find("<b>"), std::string::npos);
}

TEST_F(ClassGrading, TheDiffPictureMarksTheDifferingPixel) {
    std::string id = submission("whole", "wrong-pixel.cpp")["id"].toString().toStdString();
    fs::path pictures = fs::path(out("whole")) / "submissions" / id / "greeting/pictures";
    QImage diff(QString::fromStdString((pictures / "diff-final.png").string()));
    QImage expected(QString::fromStdString(
        (fs::path(out("whole")) / "reference/greeting/pictures/final.png").string()));
    ASSERT_FALSE(diff.isNull());
    ASSERT_FALSE(expected.isNull());
    // The diff holds three pictures with gaps of 8 between them, and the marks are in the third:
    // for a picture 120 wide they start at 2 * (120 + 8) = 256.
    int marksLeft = 2 * (expected.width() + 8);
    std::vector<QPoint> marked;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (diff.pixel(marksLeft + x, y) == qRgb(255, 0, 0)) marked.push_back({x, y});
    ASSERT_EQ(marked.size(), 1u);
    // The point where the changed submission draws its extra line, in the coordinates of the
    // picture and not of the diff.
    EXPECT_EQ(marked[0], QPoint(100, 80));
    // The pictures before the last one are the same.
    EXPECT_FALSE(fs::exists(pictures / "diff-square.png"));
}

TEST_F(ClassGrading, TheResultFilesFollowTheirSchemas) {
    fs::path whole = out("whole");
    // xmllint and jsonschema end with 0 only for a valid file. A tool that is not installed makes
    // the shell return 127, so its absence fails the test rather than passing it.
    EXPECT_EQ(run("xmllint --noout --schema " + shellQuoted((kFixtures / "junit.xsd").string()) +
                  " " + shellQuoted((whole / "junit.xml").string())),
              0);
    EXPECT_EQ(run("jsonschema -i " + shellQuoted((whole / "results.json").string()) + " " +
                  shellQuoted((kFixtures / "class.schema.json").string())),
              0);
    // Each submission has a results.json of its own, in another format than the one for the class,
    // hence the second schema.
    for (const fs::directory_entry& entry : fs::directory_iterator(whole / "submissions")) {
        SCOPED_TRACE(entry.path());
        EXPECT_EQ(run("jsonschema -i " + shellQuoted((entry.path() / "results.json").string()) +
                      " " + shellQuoted((kFixtures / "autograder.schema.json").string())),
                  0);
    }
    std::string junit = fileContents(whole / "junit.xml");
    // JUnit tells errors from failures: a program that ran out of time is an error, while one that
    // ended with the wrong output, checked next, is a failure.
    EXPECT_NE(junit.find("<error message=\"did not end within 8 s\" type=\"timed out\">"),
              std::string::npos);
    EXPECT_NE(junit.find("<failure message=\"output: line 1"), std::string::npos);
}

TEST_F(ClassGrading, TwoShardsMergedAreTheWholeRun) {
    // Compares the text and not just the values, so anything that differs from run to run, such as
    // a time taken or the order of finishing, would break this.
    EXPECT_EQ(fileContents(fs::path(out("merged")) / "results.json"),
              fileContents(fs::path(out("whole")) / "results.json"));
    QJsonArray one = readJson(fs::path(out("one")) / "class.json")["tests"].toArray();
    EXPECT_EQ(one.size(), 1);
    size_t first = 0, second = 0;
    // is_directory adds 1 for a folder and 0 for a file, so only the folders of submissions are
    // counted. The ten submissions must split into five and five.
    for (auto& entry : fs::directory_iterator(fs::path(out("one")) / "submissions"))
        first += entry.is_directory();
    for (auto& entry : fs::directory_iterator(fs::path(out("two")) / "submissions"))
        second += entry.is_directory();
    EXPECT_EQ(first, 5u);
    EXPECT_EQ(second, 5u);
    EXPECT_FALSE(
        fs::exists(fs::path(out("one")) / "index.html"));  // a shard leaves the report to the merge
}

// Grades folder/class against folder/reference.cpp into folder/out; the
// grader's status, and what it printed in output.
int gradeFolder(const fs::path& folder, const fs::path& tests, std::string& output) {
    // Runs in the environment set for the suite, so these builds find the scratch install too.
    // Repeated calls for one folder write to the same out folder.
    return run(shellQuoted(GRADER) + " -o " + shellQuoted((folder / "out").string()) + " " +
                   shellQuoted((folder / "reference.cpp").string()) + " " +
                   shellQuoted(tests.string()) + " " + shellQuoted((folder / "class").string()),
               &output);
}

TEST_F(ClassGrading, AReferenceThatDoesNotBuildOrIsNotThereStopsTheGrading) {
    fs::path folder = *scratch_ / "broken";
    fs::create_directories(folder / "class");
    // The semicolon is missing after the 0 in column 21, and the compiler reports the place right
    // after it; that is the 1:22 expected below.
    writeFile(folder / "reference.cpp", "int Main() { return 0 }\n");
    // Valid on its own, so a line about it in the output could only mean that the grading went on
    // without a reference.
    writeFile(folder / "class" / "any.cpp", "int Main() { return 0; }\n");
    std::string output;
    // Status 2 sets a run that could not take place apart from one in which submissions failed,
    // which ends with 0.
    EXPECT_EQ(gradeFolder(folder, kFixtures / "tests.txt", output), 2);
    EXPECT_NE(output.find("supportlib-grade: the reference does not build:"), std::string::npos)
        << output;
    EXPECT_NE(output.find("reference.cpp:1:22: error: expected"), std::string::npos) << output;
    EXPECT_EQ(output.find("any.cpp:"), std::string::npos) << "a line for a submission not graded";
    EXPECT_FALSE(fs::exists(folder / "out" / "index.html"));

    fs::remove(folder / "reference.cpp");
    // run() replaces the text in output, so the next check can't be met by what the first call
    // printed.
    EXPECT_EQ(gradeFolder(folder, kFixtures / "tests.txt", output), 2);
    EXPECT_NE(output.find("reference.cpp: no reference there"), std::string::npos) << output;
}

// An animation graded under the script's clock: the picture after frame 50
// is the one the reference drew then, in the submission's run as well.
TEST_F(ClassGrading, AnAnimationIsGradedUnderTheScriptsClock) {
    fs::path folder = *scratch_ / "animation";
    fs::create_directories(folder / "class");
    const char* animation =
        "#include \"gwindow.h\"\n"
        "int Main() {\n"
        "    GWindow gw(100, 40);\n"
        "    for (int frame = 0; frame < 240; ++frame) {\n"
        "        gw.clear();\n"
        "        gw.fillRect(frame % 90, 10, 10, 10);\n"
        "        pause(16);\n"
        "    }\n"
        "    return 0;\n"
        "}\n";
    writeFile(folder / "reference.cpp", animation);
    // Both programs are the same text, so their pictures can differ only if the frames fall at
    // different moments in the two runs.
    writeFile(folder / "class" / "same.cpp", animation);
    // Each frame pauses for 16 ms, so after 800 ms the square of frame 800 / 16 = 50 is on the
    // window.
    writeFile(folder / "tests.txt",
              "test frames\n  clock script\n  timeout 60\n  script\n    wait 800\n    snapshot "
              "at50.png\n  end\n");
    std::string output;
    ASSERT_EQ(gradeFolder(folder, folder / "tests.txt", output), 0);
    // The test file sets no points, so this also shows that a test is worth 1 by default.
    EXPECT_NE(output.find("same.cpp: 1 / 1 (1 of 1 passed)"), std::string::npos) << output;
    QImage at50(
        QString::fromStdString((folder / "out/reference/frames/pictures/at50.png").string()));
    ASSERT_FALSE(at50.isNull());
    // Frame 50 draws its square at x = 50 to 59 and y = 10 to 19, and 55, 15 lies inside it.
    EXPECT_EQ(at50.pixel(50 + 5, 15), qRgb(0, 0, 0));  // the square of frame 50
    // Frame 0 had its square here; white shows that the later frames cleared the window before
    // drawing.
    EXPECT_EQ(at50.pixel(5, 15), qRgb(255, 255, 255));
}

// The page in a real browser: headless Chromium's view of the page has a
// row per submission, and a screenshot of it is kept beside the results.
TEST_F(ClassGrading, TheReportOpensInABrowser) {
    std::string browser = std::getenv("CHROMIUM") != nullptr ? std::getenv("CHROMIUM") : "chromium";
    if (run("command -v " + shellQuoted(browser) + " > /dev/null") != 0)
        GTEST_SKIP() << "no chromium on the PATH";
    fs::path profile = *scratch_ / "browser-profile";
    // A profile in the scratch folder leaves the user's own browser data untouched and goes away
    // with the folder. Chromium refuses to start as root with its sandbox on, hence the extra flag
    // for that case.
    std::string flags =
        " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
        " --disable-component-update --disable-sync --user-data-dir=" +
        shellQuoted(profile.string()) + (geteuid() == 0 ? " --no-sandbox" : "");
    std::string page = "file://" + (fs::path(out("whole")) / "index.html").string();
    std::string dom;
    // The browser's own messages are dropped inside the command, since run() would otherwise mix
    // them into the page text.
    ASSERT_EQ(
        run(shellQuoted(browser) + flags + " --dump-dom " + shellQuoted(page) + " 2>/dev/null",
            &dom),
        0);
    QRegularExpression row("<tr>");
    // One row for the heading and ten for the submissions. The pattern matches only a tag without
    // attributes, so giving the rows a class would change the count.
    EXPECT_EQ(QString::fromStdString(dom).count(row), 1 + 10) << dom;
    // Lies outside the scratch folder, so the picture remains after the suite has cleaned up.
    fs::path shot = fs::path(TEST_OUTPUT) / "grade-report.png";
    fs::create_directories(shot.parent_path());
    ASSERT_EQ(run(shellQuoted(browser) + flags + " --window-size=1000,500 --screenshot=" +
                  shellQuoted(shot.string()) + " " + shellQuoted(page) + " 2>/dev/null"),
              0);
    QImage screenshot(QString::fromStdString(shot.string()));
    EXPECT_EQ(screenshot.size(), QSize(1000, 500));
}

}  // namespace
