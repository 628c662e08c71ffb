/*
 * Grades a folder of submissions by building each, running it once per test in a fresh folder and
 * holding its output, exit status and pictures against those of a reference program. Grader::run
 * reads the tests, empties the output folders and starts the reference on a thread of its own,
 * while worker threads take submissions from a shared counter. A worker builds and runs without
 * the reference, but waits on referenceDone_ before it judges; from then on the reference's
 * results are only read. An error while grading one submission is recorded in its result and the
 * others go on, whereas a failing reference ends the whole grading.
 */
#include "grader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "compare.h"
#include "report.h"
#include "results.h"
#include "sandbox.h"
#include "testfile.h"

namespace fs = std::filesystem;

namespace grade {
namespace {

const char* const kFinalPicture = "final.png";      // the window at the end (GWINDOW_SNAPSHOT)
// As this differs from the kept name, a final.png among the submission's own files is not mistaken
// for the window's last picture.
const char* const kRunFinalPicture = ".final.png";  // its name in the run's folder
const char* const kRunScript = ".events.txt";
// The limit holds for each command, so a CMake build, which configures and then compiles, may take
// twice as long.
const double kBuildSeconds = 300;
const long kBuildMegabytes = 4096;

// Either source or refusal is filled, not both: listSubmissions empties source when it sets a
// refusal, and gradeInto takes an empty source as the sign of one.
struct Submission {
    std::string id;
    std::string name;
    fs::path source;  // a file or a folder; empty for an entry that is refused
    std::string refusal;
};

// A built program and the folder whose other files it reads.
struct Build {
    // Set only together with a non-empty program, so runTest may rely on program once ok has been
    // checked.
    bool ok = false;
    std::string log;
    fs::path program;
    fs::path files;
    bool fromSource = true;  // false for a program given ready built
};

// The explicit flush brings out a failed write, such as one on a full disk, which the stream's
// destructor would swallow.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// Copies a file with descriptors that no program started meanwhile on
// another worker inherits: a program file held open for writing by another
// process cannot be run ("text file busy").
void copyFile(const fs::path& from, const fs::path& to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (in < 0 || fstat(in, &info) != 0) {
        if (in >= 0) close(in);
        throw std::runtime_error("cannot read " + from.string());
    }
    // The mask keeps the permission bits and drops the file type (0100755 becomes 0755), so a
    // copied program stays executable, as far as the umask allows.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 07777);
    bool ok = out >= 0;
    char buffer[65536];
    // A read of 0 bytes ends the loop with ok still true; a read error (-1) or a write of fewer
    // bytes than were read makes the copy fail.
    for (ssize_t got; ok && (got = read(in, buffer, sizeof buffer)) != 0;) {
        ok = got > 0 && write(out, buffer, size_t(got)) == got;
    }
    close(in);
    // close() stands first in the condition so that it runs even after a failure; its result
    // counts because some file systems report a write error only then.
    if (out >= 0) ok = close(out) == 0 && ok;
    if (!ok) throw std::runtime_error("cannot copy " + from.string() + " to " + to.string());
}

// Tells which files copyDataFiles keeps out of a run's folder. Headers count as sources here,
// although buildWithCompiler hands only .cpp, .cc and .cxx files to the compiler.
bool isSourceName(const fs::path& path) {
    static const char* const kSources[] = {".cpp", ".cc", ".cxx", ".h", ".hpp", ".hh"};
    std::string extension = path.extension().string();
    return std::find(std::begin(kSources), std::end(kSources), extension) != std::end(kSources) ||
           path.filename() == "CMakeLists.txt";
}

// A file shorter than four bytes fails the read and is no program. The owner's execute bit is
// required as well, since object files start with the same four bytes.
bool isElfProgram(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F' &&
           (fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

// Copies a submission into to, never through a link (a link could lead out
// of the submission's folder): links and special files are left out and
// named in the log, and so is a top-level folder "build".
void copySubmission(const fs::path& from, const fs::path& to, std::string& log) {
    fs::create_directories(to);
    // symlink_status looks at the entry itself, where status would look at a link's target.
    fs::file_status status = fs::symlink_status(from);
    if (fs::is_regular_file(status)) {
        copyFile(from, to / from.filename());
        return;
    }
    // The iterator visits a folder before its contents, so each folder exists in the copy by the
    // time its files arrive.
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator();
         ++it) {
        fs::path relative = fs::relative(it->path(), from);
        fs::file_status entry = it->symlink_status();
        if (it.depth() == 0 && fs::is_directory(entry) && relative == "build") {
            // Must be called before the iterator advances, or it would still descend into the
            // folder. Only a top-level "build" is left out; "src/build" is copied.
            it.disable_recursion_pending();
            continue;
        }
        if (fs::is_directory(entry))
            fs::create_directories(to / relative);
        else if (fs::is_regular_file(entry))
            copyFile(it->path(), to / relative);
        else
            log += "left out " + relative.string() + ": links and special files are not followed\n";
    }
}

// The fallback serves only an unset variable; one that is set but empty gives the empty string.
std::string environmentValue(const char* name, const std::string& otherwise = "") {
    const char* value = std::getenv(name);
    return value != nullptr ? value : otherwise;
}

// The environment of a build: what finds the compiler and the installed
// library, nothing else of the grader's.
std::vector<std::string> buildEnvironment() {
    std::vector<std::string> env = {
        "PATH=" + environmentValue("PATH", "/usr/local/bin:/usr/bin:/bin"), "LANG=C.UTF-8"};
    // Only variables that are set are passed on, so that the tools fall back to their own defaults
    // for the others instead of seeing empty values.
    for (const char* name : {"CMAKE_PREFIX_PATH", "PKG_CONFIG_PATH", "CXX", "CXXFLAGS", "LDFLAGS"})
        if (std::getenv(name) != nullptr)
            env.push_back(std::string(name) + "=" + std::getenv(name));
    return env;
}

// Runs a trusted command of the grader's own and returns its output.
std::string commandOutput(const std::vector<std::string>& argv, const fs::path& folder, bool& ok) {
    RunRequest request;
    request.argv = argv;
    request.env = buildEnvironment();
    request.folder = folder.string();
    request.timeoutSeconds = 60;
    RunResult result = runSandboxed(request);
    ok = result.exitStatus == 0;
    return result.out + result.err;
}

// The compiler and linker flags of the installed library.
const std::vector<std::string>& libraryFlags() {
    // The initialiser of a local static runs once, and other threads wait for it, so workers that
    // build at the same time share a single pkg-config run.
    static const std::vector<std::string> flags = [] {
        // The process id in the name keeps graders that run side by side on one machine out of
        // each other's folder.
        fs::path folder =
            fs::temp_directory_path() / ("supportlib-grade-" + std::to_string(getpid()));
        fs::create_directories(folder);
        bool ok = false;
        std::string out =
            commandOutput({"pkg-config", "--cflags", "--libs", "supportlib"}, folder, ok);
        fs::remove_all(folder);
        std::vector<std::string> words;
        std::istringstream in(out);
        // When the command failed no word is read, and buildWithCompiler takes the empty list as a
        // sign that the library is not installed.
        for (std::string word; ok && in >> word;) words.push_back(word);
        return words;
    }();
    return flags;
}

// Holds the state of one grading. The calling thread fills tests_ and out_ before any other thread
// starts, and from then on they are only read, which is why they need no lock.
class Grader {
public:
    explicit Grader(const GradeOptions& options) : options_(options) {}

    int run() {
        // The tests and the reference's path are checked before the output folders are emptied, so
        // a mistake in either leaves an earlier grading's results in place.
        tests_ = readTestFile(options_.testFile);
        for (const TestCase& test : tests_)
            if (std::find(test.snapshots.begin(), test.snapshots.end(), kFinalPicture) !=
                test.snapshots.end())
                throw std::runtime_error(
                    options_.testFile + ", line " + std::to_string(test.line) +
                    ": final.png is the grader's name for the picture at the end");
        fs::file_status reference = fs::status(options_.reference);
        if (!fs::is_regular_file(reference) && !fs::is_directory(reference))
            throw std::runtime_error(options_.reference +
                                     ": no reference there (a source file, a folder or a program)");
        // Paths made from out_ go into the arguments of commands that get a folder of their own,
        // so they must not depend on the current one.
        out_ = fs::absolute(options_.out);
        std::vector<TestSummary> summaries;
        for (const TestCase& test : tests_) summaries.push_back({test.name, test.points});
        fs::create_directories(out_);
        writeClassFile(out_.string(), summaries);
        for (const char* folder : {"reference", "submissions", "work"}) {
            // Emptying the folders keeps files of an earlier grading from passing for results of
            // this one.
            fs::remove_all(out_ / folder);
            fs::create_directory(out_ / folder);
            keepFromPrograms(out_ / folder, true);
        }
        std::vector<Submission> share = shareOf(listSubmissions());
        // The reference runs beside the first builds; a submission's runs
        // wait for it only to be judged.
        referenceDone_ = std::async(std::launch::async, [this] {
                             try {
                                 gradeReference();
                             } catch (...) {
                                 // The flag lets workers stop without touching the future; the
                                 // rethrown exception is stored in the future and comes out of
                                 // each get().
                                 referenceFailed_ = true;
                                 throw;
                             }
                         }).share();
        gradeAll(share);
        referenceDone_.get();  // the reference's own failure ends the grading
        for (const char* folder : {"reference", "submissions"})
            keepFromPrograms(out_ / folder, false);
        if (options_.writeReports) writeReports(out_.string());
        // The result is 1 only if an error interrupted the grading of some submission; failed
        // builds and failed tests still give 0.
        return ungraded_ ? 1 : 0;
    }

private:
    // While the programs run, under root, the expected results and the other
    // submissions are out of their reach: only the grader reads the folders
    // (work/ can be passed through to a run's own folder); afterwards anyone
    // may read the report.
    static void keepFromPrograms(const fs::path& folder, bool keep) {
        if (geteuid() != 0) return;
        // With 0711 other users can pass through a folder to a path they know but cannot list it;
        // with 0700 they cannot enter it at all.
        fs::perms mode =
            keep ? (fs::path(folder).filename() == "work" ? fs::perms(0711) : fs::perms(0700))
                 : fs::perms(0755);
        fs::permissions(folder, mode);
    }

    std::vector<Submission> listSubmissions() const {
        fs::path folder = options_.submissions;
        if (!fs::is_directory(folder))
            throw std::runtime_error(options_.submissions + ": not a folder of submissions");
        std::vector<fs::path> entries;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string()[0] != '.') entries.push_back(entry.path());
        // A folder is read in no particular order. Sorting gives the same ids for the same set of
        // entries, and as numbering comes before shareOf, graders working on different shares of
        // one folder do not use an id twice.
        std::sort(entries.begin(), entries.end());
        std::vector<Submission> submissions;
        for (size_t i = 0; i < entries.size(); ++i) {
            char id[32];
            // The first entry gets s0001 and the twelfth s0012; the zeros keep ids in order as
            // text up to s9999.
            std::snprintf(id, sizeof id, "s%04zu", i + 1);
            Submission submission{id, entries[i].filename().string(), fs::absolute(entries[i]), ""};
            fs::file_status status = fs::symlink_status(entries[i]);
            if (fs::is_symlink(status))
                submission.refusal = "a link, which the grader does not follow";
            else if (!fs::is_directory(status) && !fs::is_regular_file(status))
                submission.refusal = "neither a source file nor a folder";
            if (!submission.refusal.empty()) submission.source.clear();
            submissions.push_back(submission);
        }
        return submissions;
    }

    // The shard-th of shards shares: every shards-th submission, so that the
    // shares are equal to within one.
    std::vector<Submission> shareOf(const std::vector<Submission>& all) const {
        std::vector<Submission> share;
        // shard counts from 1 and shards must not be 0. With 7 submissions and 3 shards, shard 2
        // takes indexes 1 and 4, and the shares hold 3, 2 and 2.
        for (size_t i = 0; i < all.size(); ++i)
            if (int(i % size_t(options_.shards)) == options_.shard - 1) share.push_back(all[i]);
        return share;
    }

    // Turns a submission or the reference into a runnable program. A single file that is already a
    // program is used where it lies; anything else is copied to work/src and built there, by CMake
    // if the copy has a CMakeLists.txt at its top and by one compiler call otherwise.
    Build build(const fs::path& source, const fs::path& work, int slot) const {
        Build result;
        fs::path src = work / "src";
        if (fs::is_regular_file(source) && isElfProgram(source)) {
            result.ok = true;
            result.program = source;
            result.files = source.parent_path();
            result.fromSource = false;
            return result;
        }
        copySubmission(source, src, result.log);
        result.files = src;
        fs::path buildFolder = work / "build";
        fs::create_directories(buildFolder);
        bool ok = fs::exists(src / "CMakeLists.txt")
                      ? buildWithCMake(src, buildFolder, slot, result)
                      : buildWithCompiler(src, buildFolder, slot, result);
        // A CMake build can succeed and still leave no program, for example when it makes only a
        // library; that counts as a failed build.
        result.ok = ok && !result.program.empty();
        if (ok && result.program.empty()) result.log += "the build made no program\n";
        return result;
    }

    // Runs one command of a build under the build limits. Its output joins the log whether it
    // succeeds or not, so compiler warnings are kept as well.
    bool runBuildStep(const std::vector<std::string>& argv, const fs::path& work, int slot,
                      Build& build) const {
        RunRequest request;
        request.argv = argv;
        request.env = buildEnvironment();
        request.folder = work.string();
        request.timeoutSeconds = kBuildSeconds;
        request.memoryMegabytes = kBuildMegabytes;
        request.slot = slot;
        RunResult result = runSandboxed(request);
        build.log += result.out + result.err;
        // A timeout is left to the next message, which also names the limit.
        if (result.exitStatus != 0 && !result.timedOut)
            build.log += argv.front() + " " + describeEnd(result) + "\n";
        if (result.timedOut)
            build.log +=
                "the build took longer than " + std::to_string(int(kBuildSeconds)) + " s\n";
        return result.exitStatus == 0 && !result.timedOut;
    }

    bool buildWithCompiler(const fs::path& src, const fs::path& buildFolder, int slot,
                           Build& build) const {
        if (libraryFlags().empty()) {
            build.log += "pkg-config finds no installed supportlib\n";
            return false;
        }
        // With -iquote, includes in quotes find headers at the submission's top even from a source
        // in a subfolder, while includes in angle brackets are not searched there.
        std::vector<std::string> argv = {environmentValue("CXX", "c++"),
                                         "-std=c++17",
                                         "-g",
                                         "-O1",
                                         "-iquote",
                                         src.string(),
                                         "-o",
                                         (buildFolder / "program").string()};
        size_t sources = 0;
        // Sources at any depth are compiled into the one program.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
            std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() &&
                (extension == ".cpp" || extension == ".cc" || extension == ".cxx")) {
                argv.push_back(entry.path().string());
                ++sources;
            }
        }
        if (sources == 0) {
            build.log += "no source file (.cpp) in the submission\n";
            return false;
        }
        // The library flags follow the sources because a linker may resolve symbols from left to
        // right and skip a library that nothing before it needs.
        argv.insert(argv.end(), libraryFlags().begin(), libraryFlags().end());
        if (!runBuildStep(argv, buildFolder.parent_path(), slot, build)) return false;
        build.program = buildFolder / "program";
        return true;
    }

    // Configures, then compiles, and skips the second step if the first fails. It returns true
    // even when no program was found; build() turns that into a failure.
    bool buildWithCMake(const fs::path& src, const fs::path& buildFolder, int slot,
                        Build& build) const {
        if (!runBuildStep({"cmake", "-S", src.string(), "-B", buildFolder.string(),
                           "-DCMAKE_BUILD_TYPE=RelWithDebInfo"},
                          buildFolder.parent_path(), slot, build) ||
            !runBuildStep({"cmake", "--build", buildFolder.string()}, buildFolder.parent_path(),
                          slot, build))
            return false;
        std::vector<fs::path> programs;
        // Only the build folder's top level is searched, which passes over the test programs that
        // CMake itself leaves under CMakeFiles.
        for (const fs::directory_entry& entry : fs::directory_iterator(buildFolder))
            if (entry.is_regular_file() && isElfProgram(entry.path()))
                programs.push_back(entry.path());
        // Sorting makes the choice among several programs depend on their names and not on the
        // order in which the folder is read.
        std::sort(programs.begin(), programs.end());
        if (!programs.empty()) build.program = programs.front();
        if (programs.size() > 1)
            build.log += "the build made several programs; graded " +
                         programs.front().filename().string() + "\n";
        return true;
    }

    // Runs one test in a fresh folder that holds the program, the
    // submission's other files and the script; keeps what it wrote in keep.
    RunResult runTest(const Build& build, const TestCase& test, const fs::path& work,
                      const fs::path& keep, int slot) const {
        fs::path folder = work / ("run-" + test.name);
        // Starting from an empty folder keeps files written in one test from reaching the next.
        fs::remove_all(folder);
        fs::create_directories(folder);
        copyDataFiles(build, folder);
        // A program built here is linked, not copied; one given ready built
        // is copied, since the run's folder is handed to the run's user.
        std::error_code notLinked;
        // With the error code argument a failed link does not throw, and the next line copies
        // instead. This also covers a data file named "program": the link fails because the name
        // is taken, and the copy overwrites that file.
        if (build.fromSource) fs::create_hard_link(build.program, folder / "program", notLinked);
        if (!build.fromSource || notLinked) copyFile(build.program, folder / "program");
        writeText(folder / kRunScript, test.script);

        RunRequest request;
        request.argv = {(folder / "program").string()};
        request.argv.insert(request.argv.end(), test.arguments.begin(), test.arguments.end());
        request.env = {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8",
                       "HOME=" + folder.string(), "TMPDIR=" + folder.string(),
                       std::string("GWINDOW_SNAPSHOT=") + kRunFinalPicture};
        if (!test.script.empty())
            request.env.push_back(std::string("GWINDOW_EVENTS=") + kRunScript);
        for (const auto& [name, value] : test.env) request.env.push_back(name + "=" + value);
        request.folder = folder.string();
        request.timeoutSeconds = test.timeoutSeconds;
        request.memoryMegabytes = test.memoryMegabytes;
        request.slot = slot;
        RunResult result = runSandboxed(request);

        fs::create_directories(keep / "pictures");
        writeText(keep / "stdout.txt", result.out);
        writeText(keep / "stderr.txt", result.err);
        for (const std::string& name : picturesOf(test)) {
            // The last picture was written under its hidden name and is kept as final.png. A
            // picture that was not written is no error here; comparePictures reports it later.
            fs::path written = folder / (name == kFinalPicture ? kRunFinalPicture : name);
            if (fs::is_regular_file(fs::symlink_status(written)))
                copyFile(written, keep / "pictures" / name);
        }
        fs::remove_all(folder);
        return result;
    }

    // The files a program reads from its folder: every file of the
    // submission but its sources; beside a program given ready built, the
    // files and the folders of the starter's layout.
    static void copyDataFiles(const Build& build, const fs::path& folder) {
        const fs::path& files = build.files;
        for (auto it = fs::recursive_directory_iterator(files);
             it != fs::recursive_directory_iterator(); ++it) {
            fs::path relative = fs::relative(it->path(), files);
            fs::file_status entry = it->symlink_status();
            // The whole relative path is compared, so only top-level folders match. Beside a
            // ready-built program images/cat.png is copied, but notes/a.txt is not.
            bool starterFolder = relative == "images" || relative == "Sounds" || relative == "data";
            if (!build.fromSource && it.depth() == 0 && fs::is_directory(entry) && !starterFolder) {
                it.disable_recursion_pending();
                continue;
            }
            if (fs::is_directory(entry))
                fs::create_directories(folder / relative);
            else if (fs::is_regular_file(entry) && !isSourceName(relative) &&
                     !isElfProgram(it->path()))
                copyFile(it->path(), folder / relative);
        }
    }

    // The name at the end occurs once in the list, since run() refuses a test that lists final.png
    // itself.
    static std::vector<std::string> picturesOf(const TestCase& test) {
        std::vector<std::string> names = test.snapshots;
        names.push_back(kFinalPicture);
        return names;
    }

    // %g drops needless zeros: 10.0 gives "10 s" and 2.5 gives "2.5 s".
    static std::string seconds(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g s", value);
        return text;
    }

    // The order decides which reason is named when several apply: a limit that was exceeded comes
    // before the signal, and the signal before the status.
    static std::string describeEnd(const RunResult& run) {
        if (run.timedOut) return "did not end within its time";
        if (run.outputLimited) return "printed more than its output's limit";
        if (run.signal != 0)
            return "ended by signal " + std::to_string(run.signal) + " (" + strsignal(run.signal) +
                   ")";
        return "ended with status " + std::to_string(run.exitStatus);
    }

    void gradeReference() {
        fs::path work = out_ / "work" / "reference";
        fs::path keep = out_ / "reference";
        // Slot 0 belongs to the reference; gradeAll numbers its workers from 1, so the two never
        // share a slot.
        Build built = build(fs::absolute(options_.reference), work, 0);
        if (!built.ok) throw std::runtime_error("the reference does not build:\n" + built.log);
        SubmissionResult reference;
        reference.id = "reference";
        reference.name = fs::path(options_.reference).filename().string();
        reference.built = true;
        for (const TestCase& test : tests_) {
            RunResult run = runTest(built, test, work, keep / test.name, 0);
            // Only exceeding a limit makes the reference unusable. A non-zero exit status is
            // accepted and becomes the status expected of the submissions.
            if (run.timedOut || run.outputLimited)
                throw std::runtime_error("the reference " + describeEnd(run) + " in test " +
                                         test.name);
            TestResult result = runFacts(test, run);
            result.score = test.points;
            reference.tests.push_back(result);
            // Outputs and results are added in the order of tests_, so index i means the same test
            // in all three lists.
            expectedOutputs_.push_back(run.out);
        }
        fs::create_directories(keep);
        writeSubmissionResult(keep.string(), reference);
        // Must be set before this function returns, because its return makes referenceDone_ ready
        // and lets the workers read reference_.
        reference_ = reference;
        fs::remove_all(work);
    }

    // A test's result as far as the run alone says it: passed until judged.
    static TestResult runFacts(const TestCase& test, const RunResult& run) {
        TestResult result;
        result.name = test.name;
        result.maxScore = test.points;
        result.exitStatus = run.exitStatus;
        result.signal = run.signal;
        result.seconds = run.seconds;
        return result;
    }

    // Decides one test. The checks run from the gravest outcome to the mildest, and a later one
    // changes the result only while it is still kPassed, so the message names the first reason
    // found.
    TestResult judge(const TestCase& test, const TestResult& expected,
                     const std::string& expectedOutput, const RunResult& run,
                     const fs::path& keep) const {
        TestResult result = runFacts(test, run);
        fs::path reference = out_ / "reference" / test.name;
        if (run.timedOut) {
            result.result = kTimedOut;
            result.message = "did not end within " + seconds(test.timeoutSeconds);
        } else if (run.outputLimited) {
            result.result = kFailed;
            result.message = "printed more than 1 MiB on one stream";
        } else if (run.signal != 0 ||
                   (run.exitStatus >= 128 && run.exitStatus != expected.exitStatus)) {
            result.result = kCrashed;
            result.message = describeEnd(run);
        } else if (test.compareStatus && run.exitStatus != expected.exitStatus) {
            result.result = kFailed;
            result.message = "ended with status " + std::to_string(run.exitStatus) + ", expected " +
                             std::to_string(expected.exitStatus);
        }
        OutputVerdict output = compareOutput(test, expectedOutput, run.out);
        if (result.result == kPassed && !output.same) {
            result.result = kFailed;
            result.message = "output: " + output.message;
        }
        // Pictures are compared even after the test has failed, so that the report can show them
        // all.
        if (test.comparePictures) comparePicturesOf(test, reference, keep, result);
        // A test gives all of its points or none.
        if (result.result == kPassed) result.score = test.points;
        return result;
    }

    void comparePicturesOf(const TestCase& test, const fs::path& reference, const fs::path& keep,
                           TestResult& result) const {
        for (const std::string& name : picturesOf(test)) {
            fs::path expected = reference / "pictures" / name;
            // Without a reference picture there is nothing to hold against the submission, even if
            // it drew one.
            if (!fs::exists(expected)) continue;  // the reference drew no window
            fs::path diff = keep / "pictures" / ("diff-" + name);
            PictureVerdict verdict = comparePictures(
                test, expected.string(), (keep / "pictures" / name).string(), diff.string());
            // gradeOne has emptied the kept folder beforehand, so an existing diff file was
            // written by the comparison just made.
            result.pictures.push_back(
                {name, verdict.same, verdict.differing, verdict.message, fs::exists(diff)});
            // Each picture is listed, but only the first that differs supplies the message.
            if (verdict.same || result.result != kPassed) continue;
            result.result = kFailed;
            result.message = "picture " + name + ": " + verdict.message;
        }
    }

    // Grades one submission; what stops the grader itself on it (a folder it
    // cannot write, a run it cannot start) fails the tests left, with the
    // reason, and the class goes on.
    SubmissionResult gradeOne(const Submission& submission, int slot) {
        SubmissionResult result;
        result.id = submission.id;
        result.name = submission.name;
        fs::path keep = out_ / "submissions" / submission.id;
        fs::path work = out_ / "work" / submission.id;
        try {
            fs::remove_all(keep);
            fs::remove_all(work);
            fs::create_directories(keep);
            // The result is filled through a reference, so the build log and the tests judged
            // before an exception are kept.
            gradeInto(submission, slot, keep, work, result);
        } catch (const std::exception& e) {
            ungraded_ = true;
            // Continues after the tests already recorded: with 5 tests and 2 judged, the last 3
            // are marked. A failed reference ends up here too, as referenceDone_.get() throws its
            // error again.
            for (size_t i = result.tests.size(); i < tests_.size(); ++i)
                result.tests.push_back(
                    unjudged(tests_[i], kFailed, std::string("not graded: ") + e.what()));
        }
        // With the error code, trouble in making or removing these folders does not throw.
        std::error_code ignored;
        fs::create_directories(keep, ignored);
        writeSubmissionResult(keep.string(), result);
        fs::remove_all(work, ignored);
        return result;
    }

    static TestResult unjudged(const TestCase& test, const char* kind, const std::string& message) {
        TestResult result;
        result.name = test.name;
        result.result = kind;
        result.maxScore = test.points;
        result.message = message;
        return result;
    }

    // Adds exactly one result per test unless an exception ends it; gradeOne relies on this when
    // it fills in the rest.
    void gradeInto(const Submission& submission, int slot, const fs::path& keep,
                   const fs::path& work, SubmissionResult& result) const {
        Build built;
        // A refused entry is never built: built.ok keeps its default of false, and each test below
        // gets the refusal as its message.
        if (submission.source.empty())
            built.log = submission.refusal + "\n";
        else
            built = build(submission.source, work, slot);
        result.built = built.ok;
        result.buildLog = built.log;
        for (size_t i = 0; i < tests_.size(); ++i) {
            const TestCase& test = tests_[i];
            if (!built.ok) {
                result.tests.push_back(
                    unjudged(test, kDidNotBuild,
                             submission.source.empty() ? submission.refusal : "the build failed"));
                continue;
            }
            fs::path testKeep = keep / test.name;
            RunResult run = runTest(built, test, work, testKeep, slot);
            // Waiting only after the submission's own run lets the first builds and runs overlap
            // with the reference's. Once this returns, reference_ and expectedOutputs_ no longer
            // change and can be read without a lock.
            referenceDone_.get();
            result.tests.push_back(
                judge(test, reference_.tests[i], expectedOutputs_[i], run, testKeep));
        }
    }

    void gradeAll(const std::vector<Submission>& submissions) {
        std::atomic<size_t> next{0};
        std::atomic<size_t> done{0};
        std::mutex printing;
        bool terminal = isatty(2);
        auto worker = [&](int slot) {
            // next++ gives each index to one worker only. The flag is tested first, so no further
            // submission is started once the reference has failed.
            for (size_t i; !referenceFailed_ && (i = next++) < submissions.size();) {
                SubmissionResult result = gradeOne(submissions[i], slot);
                // A submission that was under way when the reference failed has no valid
                // judgement, so its summary is not printed.
                if (referenceFailed_) break;
                std::lock_guard<std::mutex> lock(printing);
                // The progress text has no newline; this returns to the start of its line and
                // erases it before the summary appears. Summaries go to stdout and progress to
                // stderr, so redirected results stay free of it.
                if (terminal) std::fputs("\r\033[K", stderr);
                std::printf("%s\n", summaryLine(result).c_str());
                std::fflush(stdout);
                ++done;
                if (terminal)
                    std::fprintf(stderr, "graded %zu of %zu", done.load(), submissions.size());
            }
        };
        std::vector<std::thread> workers;
        // At least one worker runs even if jobs is 0 or less.
        for (int slot = 1; slot <= std::max(1, options_.jobs); ++slot)
            workers.emplace_back(worker, slot);
        // The workers use this function's local variables by reference, so they must all end
        // before it returns.
        for (std::thread& thread : workers) thread.join();
        if (terminal) std::fputs("\r\033[K", stderr);
        fs::remove_all(out_ / "work");
    }

    // Only a reference is held, so the caller's options must outlive the Grader.
    const GradeOptions& options_;
    std::vector<TestCase> tests_;
    fs::path out_;
    SubmissionResult reference_;
    std::vector<std::string> expectedOutputs_;  // the reference's standard output in each test
    // Shared, since each worker and run() itself call get() on it, which a plain future allows
    // only once.
    std::shared_future<void> referenceDone_;
    std::atomic<bool> referenceFailed_{false};  // then no submission is graded
    // Set by workers in gradeOne and read by run() after they have ended, to choose its return
    // value.
    std::atomic<bool> ungraded_{false};
};

}  // namespace

// A failure of the reference leaves this function as an exception, not as a return value.
int gradeClass(const GradeOptions& options) { return Grader(options).run(); }

}  // namespace grade
