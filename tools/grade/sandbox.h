// Running a build or a student's program apart from the grader: in a folder
// of its own (its working directory and home), with a time and a memory
// limit, capped output, no network where the machine allows it, as an
// unprivileged user of its own when the grader runs as root, and with every
// process it started ended when it ends.
//
// Each run goes through a small supervisor program of the grader's own,
// supportlib-grade-sandbox, which sets the limits up, starts the program
// and, once it has ended, ends whatever the program left behind.
#pragma once


#include <string>
#include <vector>

namespace grade {

struct RunRequest {
    std::vector<std::string> argv;  // argv[0] is the program's absolute path
    std::vector<std::string> env;   // the whole environment, NAME=VALUE
    std::string folder;             // working directory and HOME
    double timeoutSeconds = 10;
    long memoryMegabytes = 2048;
    size_t outputLimit = 1 << 20;  // bytes kept of each stream
    int slot = 0;                  // the worker; picks the user id under root
};

struct RunResult {
    bool timedOut = false;
    bool outputLimited = false;  // a stream passed the limit; the run was ended
    int exitStatus = -1;         // when it exited
    int signal = 0;              // when a signal ended it
    std::string out;
    std::string err;
    double seconds = 0;
};

// Runs the request; never throws for what the program does. Throws
// std::runtime_error when the sandbox itself cannot start.
RunResult runSandboxed(const RunRequest& request);

// The supervisor's main: argv is "supportlib-grade-sandbox UID MEGABYTES
// FOLDER -- PROGRAM ARGS...".
int sandboxMain(int argc, char** argv);

}  // namespace grade
