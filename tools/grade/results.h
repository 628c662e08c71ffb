// What a grading run finds, as the reports read it: one result per
// submission and test, kept as JSON files in the output folder so that the
// shards of a class can be joined into one report.
#pragma once

#include <string>
#include <vector>

namespace grade {

// A test's result, as the report's cells show it.
inline const char* const kPassed = "passed";
inline const char* const kFailed = "failed";
inline const char* const kTimedOut = "timed out";
inline const char* const kCrashed = "crashed";
inline const char* const kDidNotBuild = "did not build";

struct PictureResult {
    std::string name;  // the snapshot's file name
    bool same = true;
    long differing = 0;
    std::string message;
    bool hasDiff = false;  // a diff picture was written
};

struct TestResult {
    std::string name;
    std::string result = kPassed;
    double score = 0;
    double maxScore = 1;
    std::string message;  // why it failed, in one line
    int exitStatus = -1;
    int signal = 0;
    double seconds = 0;
    std::vector<PictureResult> pictures;
};

struct SubmissionResult {
    std::string id;    // s0001, ...: names the submission's folder in the report
    std::string name;  // the submission's own name, as found
    bool built = false;
    std::string buildLog;
    std::vector<TestResult> tests;

    double score() const;
    double maxScore() const;
    int passed() const;
};

struct TestSummary {
    std::string name;
    double points = 1;
};

// A grading run's output folder: reference/ holds the reference's runs,
// submissions/<id>/ each submission's; class.json names the tests.
struct ClassResults {
    std::vector<TestSummary> tests;
    std::vector<SubmissionResult> submissions;
};

void writeSubmissionResult(const std::string& folder, const SubmissionResult& result);
SubmissionResult readSubmissionResult(const std::string& folder);
void writeClassFile(const std::string& out, const std::vector<TestSummary>& tests);
// Reads an output folder: its tests and every submission found in it.
ClassResults readClassResults(const std::string& out);

}  // namespace grade
