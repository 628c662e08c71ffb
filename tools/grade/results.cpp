/*
 * Saves graded results as JSON and loads them again, and adds up a submission's points. The tests
 * of the class go into class.json in the output folder, and each submission into a result.json in
 * its own folder, so shards can be joined by copying folders. readClassResults puts both together
 * for the reports. Each struct has a function that writes it and one that reads it, and their keys
 * must match: a key that is missing on reading gives a default value, not an error.
 */
#include "results.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <stdexcept>

namespace grade {
namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }
// A value that is missing or not a string gives an empty string.
std::string s(const QJsonValue& value) { return value.toString().toStdString(); }

// Replaces an existing file and throws if opening, writing or flushing fails. The folder must
// exist.
void writeJson(const std::string& path, const QJsonObject& object) {
    QFile file(q(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(QJsonDocument(object).toJson()) < 0 || !file.flush())
        throw std::runtime_error("cannot write " + path);
}

QJsonObject readJson(const std::string& path) {
    QFile file(q(path));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path);
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Text that is not valid JSON gives a null document, so this one check covers broken files as
    // well as those whose top level is an array.
    if (!document.isObject()) throw std::runtime_error(path + ": not a results file of the grader");
    return document.object();
}

QJsonObject pictureJson(const PictureResult& picture) {
    return {{"name", q(picture.name)},
            {"same", picture.same},
            {"differing", double(picture.differing)},
            {"message", q(picture.message)},
            {"diff", picture.hasDiff}};
}

PictureResult pictureFrom(const QJsonObject& json) {
    PictureResult picture;
    picture.name = s(json["name"]);
    picture.same = json["same"].toBool();
    picture.differing = long(json["differing"].toDouble());
    picture.message = s(json["message"]);
    picture.hasDiff = json["diff"].toBool();
    return picture;
}

QJsonObject testJson(const TestResult& test) {
    QJsonArray pictures;
    for (const PictureResult& picture : test.pictures) pictures.append(pictureJson(picture));
    return {{"name", q(test.name)},       {"result", q(test.result)},
            {"score", test.score},        {"max_score", test.maxScore},
            {"message", q(test.message)}, {"exit_status", test.exitStatus},
            {"signal", test.signal},      {"seconds", test.seconds},
            {"pictures", pictures}};
}

TestResult testFrom(const QJsonObject& json) {
    TestResult test;
    test.name = s(json["name"]);
    test.result = s(json["result"]);
    test.score = json["score"].toDouble();
    test.maxScore = json["max_score"].toDouble();
    test.message = s(json["message"]);
    // A missing status reads as -1, so it cannot pass for the 0 of a successful run. A missing
    // signal reads as 0, which the reports take as none.
    test.exitStatus = json["exit_status"].toInt(-1);
    test.signal = json["signal"].toInt();
    test.seconds = json["seconds"].toDouble();
    for (const QJsonValue& picture : json["pictures"].toArray())
        test.pictures.push_back(pictureFrom(picture.toObject()));
    return test;
}

}  // namespace

double SubmissionResult::score() const {
    double sum = 0;
    for (const TestResult& test : tests) sum += test.score;
    return sum;
}

double SubmissionResult::maxScore() const {
    double sum = 0;
    for (const TestResult& test : tests) sum += test.maxScore;
    return sum;
}

// Counts by result, not by points: a test that earned some points without passing adds to score
// but not here.
int SubmissionResult::passed() const {
    return int(std::count_if(tests.begin(), tests.end(),
                             [](const TestResult& t) { return t.result == kPassed; }));
}

void writeSubmissionResult(const std::string& folder, const SubmissionResult& result) {
    QJsonArray tests;
    for (const TestResult& test : result.tests) tests.append(testJson(test));
    writeJson(folder + "/result.json", {{"id", q(result.id)},
                                        {"name", q(result.name)},
                                        {"built", result.built},
                                        {"build_log", q(result.buildLog)},
                                        {"tests", tests}});
}

SubmissionResult readSubmissionResult(const std::string& folder) {
    QJsonObject json = readJson(folder + "/result.json");
    SubmissionResult result;
    result.id = s(json["id"]);
    result.name = s(json["name"]);
    result.built = json["built"].toBool();
    result.buildLog = s(json["build_log"]);
    for (const QJsonValue& test : json["tests"].toArray())
        result.tests.push_back(testFrom(test.toObject()));
    return result;
}

// Keeps the order of the tests, which becomes the order of the columns in index.html. mergeShards
// compares these files as text, so shards must write the same list in the same order.
void writeClassFile(const std::string& out, const std::vector<TestSummary>& tests) {
    QJsonArray list;
    for (const TestSummary& test : tests)
        list.append(QJsonObject{{"name", q(test.name)}, {"points", test.points}});
    writeJson(out + "/class.json", {{"tests", list}});
}

ClassResults readClassResults(const std::string& out) {
    ClassResults results;
    for (const QJsonValue& test : readJson(out + "/class.json")["tests"].toArray())
        results.tests.push_back({s(test.toObject()["name"]), test.toObject()["points"].toDouble()});
    // Only folders are taken, so loose files beside them do no harm, and sorting by name gives the
    // reports a steady order. A folder without a readable result.json makes the whole call throw;
    // if submissions does not exist, the list is empty.
    QDir submissions(q(out + "/submissions"));
    for (const QString& id : submissions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        results.submissions.push_back(
            readSubmissionResult(out + "/submissions/" + id.toStdString()));
    return results;
}

}  // namespace grade
