// The reports of a graded class, written from the results in its output
// folder: index.html (a row per submission, a column per test, each cell a
// link to what was expected and what the submission did), results.json for
// the whole class, a results.json per submission in the form that course
// platforms' autograders read, and junit.xml for CI systems.
#pragma once

#include <string>
#include <vector>

namespace grade {

void writeReports(const std::string& out);

// Joins the output folders of a class's shards into out and writes the
// reports there. Throws std::runtime_error when the shards graded different
// tests or the same submission twice.
void mergeShards(const std::string& out, const std::vector<std::string>& shards);

// One line for the terminal: the submission, its score and its tests' results.
struct SubmissionResult;
std::string summaryLine(const SubmissionResult& result);

}  // namespace grade
