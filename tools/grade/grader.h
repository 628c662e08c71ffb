// Grading a class: the reference is built and run once for every test,
// then every submission is built and run for every test, side by side, and
// its output, exit status and pictures are held against the reference's.
#pragma once

#include <string>

namespace grade {

struct GradeOptions {
    std::string reference;    // a source file, a folder or a built program
    std::string submissions;  // a folder: a source file or a folder per student
    std::string testFile;
    std::string out;  // the output folder: results and reports
    int jobs = 1;
    int shard = 1;  // grade the shard-th of shards equal shares
    int shards = 1;
    bool writeReports = true;  // false for a shard whose results are merged later
};

// Grades the class into options.out; returns the process's exit status: 0
// when every submission was graded, whatever its results, 1 when the grader
// could not grade one (its tests say why). Throws
// std::runtime_error for what stops the run before it starts (a test file
// that cannot be read, a reference that fails its own tests).
int gradeClass(const GradeOptions& options);

}  // namespace grade
