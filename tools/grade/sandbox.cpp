#include "sandbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace grade {
namespace {

// The user ids of a grader's workers: a block of kSlots for each grader
// process, far above the ids of real users, so that two graders at once
// never share a user (which the end of a run clears of every process).
const uint64_t kFirstUserId = 3000000000u;
const int kSlots = 256;
const rlim_t kFileSizeLimit = rlim_t(256) << 20;
const rlim_t kProcessLimit = 512;
const char* const kSupervisor = "supportlib-grade-sandbox";

// The supervisor's program: beside the grader in the build tree, in the
// library's folder of libexec when installed.
std::string supervisorPath() {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) throw std::runtime_error("cannot find the grader's own program");
    std::filesystem::path folder =
        std::filesystem::path(std::string(path, size_t(length))).parent_path();
    for (const std::filesystem::path& candidate :
         {folder / kSupervisor, folder / ".." / "libexec" / "supportlib" / kSupervisor})
        if (access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal().string();
    throw std::runtime_error(std::string("cannot find ") + kSupervisor + " beside " +
                             folder.string());
}

// Under root the folder belongs to the worker's user, so that its programs
// can write there and nowhere else of the grader's.
void giveFolderTo(const std::string& folder, uid_t uid) {
    auto give = [uid](const std::filesystem::path& path) {
        if (lchown(path.c_str(), uid, gid_t(uid)) != 0)
            throw std::runtime_error("cannot hand " + path.string() + " to the sandbox's user");
    };
    give(folder);
    std::filesystem::permissions(folder,
                                 std::filesystem::perms(0700));  // no other worker's user looks in
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        give(entry.path());
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads both pipes until they close, the time runs out or a stream passes
// its limit; then asks the supervisor to end everything.
void collect(int outFd, int errFd, pid_t supervisor, const RunRequest& request, RunResult& result) {
    auto start = std::chrono::steady_clock::now();
    struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* streams[2] = {&result.out, &result.err};
    int open = 2;
    bool stopped = false;
    while (open > 0) {
        double left = request.timeoutSeconds - secondsSince(start);
        if (left <= 0 && !stopped) {
            result.timedOut = true;
            kill(supervisor, SIGTERM);
            stopped = true;
        }
        int ready = poll(fds, 2, stopped ? 1000 : int(left * 1000) + 1);
        if (ready < 0 && errno != EINTR) break;
        if (ready == 0 && stopped) break;  // what is left of the tree holds a pipe: give up on it
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                fds[i].fd = -1;
                --open;
                continue;
            }
            size_t room = request.outputLimit - std::min(request.outputLimit, streams[i]->size());
            streams[i]->append(buffer, std::min(room, size_t(got)));
            if (size_t(got) > room && !stopped) {
                result.outputLimited = true;
                kill(supervisor, SIGTERM);
                stopped = true;
            }
        }
    }
    result.seconds = secondsSince(start);
}

// ---- the supervisor, in a process of its own ----

volatile sig_atomic_t endRequested = 0;
void onEndRequest(int) { endRequested = 1; }

void writeMap(const char* file, const std::string& text) {
    int fd = open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    ssize_t ignored = write(fd, text.data(), text.size());
    (void)ignored;
    close(fd);
}

// No network: a network namespace of its own holds only a loopback that is
// down. Root gets it at once; another user through a user namespace of its
// own, where the machine allows that.
void leaveNetwork(bool root) {
    if (root) {
        unshare(CLONE_NEWNET);
        return;
    }
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return;
    writeMap("/proc/self/setgroups", "deny");
    writeMap("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
    writeMap("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
}

bool dropToUser(uid_t uid) {
    return setgroups(0, nullptr) == 0 && setgid(gid_t(uid)) == 0 && setuid(uid) == 0;
}

void limit(int resource, rlim_t value) {
    struct rlimit limits = {value, value};
    setrlimit(resource, &limits);
}

// Kills every process whose parent is this one (orphans come here, since
// this process is their subreaper) and reaps them, until none is left.
void endDescendants(pid_t group, bool ownUser) {
    for (int round = 0; round < 1000; ++round) {
        kill(-group, SIGKILL);
        if (ownUser) kill(-1, SIGKILL);  // every process of this worker's user but this one
        std::string self = std::to_string(getpid());
        if (DIR* proc = opendir("/proc")) {
            while (struct dirent* entry = readdir(proc)) {
                pid_t pid = pid_t(std::atoi(entry->d_name));
                if (pid <= 0) continue;
                char path[64];
                std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
                FILE* stat = std::fopen(path, "r");
                if (stat == nullptr) continue;
                int parent = 0;
                if (std::fscanf(stat, "%*d (%*[^)]) %*c %d", &parent) == 1 &&
                    std::to_string(parent) == self)
                    kill(pid, SIGKILL);
                std::fclose(stat);
            }
            closedir(proc);
        }
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD) return;
        usleep(1000);
    }
}

[[noreturn]] void endAs(int status) {
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    int signal = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    std::signal(signal, SIG_DFL);
    raise(signal);
    _exit(128 + signal);
}

// The user id that a worker's programs run as when the grader is root: one
// of a block of kSlots that this grader process has to itself.
uid_t sandboxUserId(int slot) {
    return uid_t(kFirstUserId + uint64_t(getpid()) * kSlots + uint64_t(slot % kSlots));
}

}  // namespace

RunResult runSandboxed(const RunRequest& request) {
    static const std::string self = supervisorPath();
    bool root = geteuid() == 0;
    uid_t uid = root ? sandboxUserId(request.slot) : getuid();
    if (root) giveFolderTo(request.folder, uid);

    std::vector<std::string> args = {self, std::to_string(uid),
                                     std::to_string(request.memoryMegabytes), request.folder, "--"};
    args.insert(args.end(), request.argv.begin(), request.argv.end());
    std::vector<std::string> env = request.env;
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);

    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the pipes of a run");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t supervisor = 0;
    int spawned =
        posix_spawn(&supervisor, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        throw std::runtime_error(std::string("cannot start a run: ") + std::strerror(spawned));
    }
    RunResult result;
    collect(out[0], err[0], supervisor, request, result);
    close(out[0]);
    close(err[0]);
    int status = 0;
    while (waitpid(supervisor, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

int sandboxMain(int argc, char** argv) {
    if (argc < 6 || std::strcmp(argv[4], "--") != 0) {
        std::fprintf(stderr, "%s is the grader's own: it starts it for every run\n", kSupervisor);
        return 2;
    }
    close_range(3, ~0U, 0);  // nothing of another worker's stays open here
    uid_t uid = uid_t(std::strtoul(argv[1], nullptr, 10));
    long megabytes = std::atol(argv[2]);
    const char* folder = argv[3];
    bool root = geteuid() == 0;
    leaveNetwork(root);
    if (root && !dropToUser(uid)) {
        std::fprintf(stderr, "supportlib-grade: cannot become user %lu\n", (unsigned long)uid);
        return 125;
    }
    limit(RLIMIT_AS, rlim_t(megabytes) << 20);
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_FSIZE, kFileSizeLimit);
    if (root) limit(RLIMIT_NPROC, kProcessLimit);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    struct sigaction request = {};
    request.sa_handler = onEndRequest;
    sigaction(SIGTERM, &request, nullptr);
    setenv("HOME", folder, 1);

    pid_t program = fork();
    if (program < 0) return 125;
    if (program == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        std::signal(SIGTERM, SIG_DFL);
        if (chdir(folder) != 0) _exit(125);
        execvp(argv[5], argv + 5);
        std::fprintf(stderr, "supportlib-grade: cannot run %s: %s\n", argv[5],
                     std::strerror(errno));
        _exit(127);
    }
    setpgid(program, program);
    int status = 0;
    while (waitpid(program, &status, 0) < 0) {
        if (errno != EINTR) break;
        if (endRequested) kill(-program, SIGKILL);
    }
    endDescendants(program, root);
    endAs(status);
}

}  // namespace grade
