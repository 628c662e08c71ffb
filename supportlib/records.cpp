/*
 * Turns environment variables into record paths and carries a failed write through to the exit
 * status. Relative names resolve against a directory captured during static initialization. A
 * failure report sets a flag that exitStatusWithRecords reads, so ask for the status after the
 * last record is written.
 */
#include "records.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

int gTerminalError = STDERR_FILENO;

namespace {

std::string currentDirectory() {
    std::error_code failed;
    std::filesystem::path here = std::filesystem::current_path(failed);
    // An empty result makes pathFromStartDirectory leave relative names as they are.
    return failed ? std::string() : here.string();
}

// Taken before main runs, before the console moves to the executable's
// directory.
const std::string startDirectory = currentDirectory();

std::atomic<bool> recordFailed{false};

}  // namespace

std::string recordPath(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') return "";
    return pathFromStartDirectory(value);
}

std::string pathFromStartDirectory(const std::string& name) {
    std::filesystem::path path(name);
    if (path.is_absolute() || startDirectory.empty()) return path.string();
    return (std::filesystem::path(startDirectory) / path).string();
}

void reportUnwritableRecord(const std::string& what, const std::string& path,
                            const std::string& reason) {
    // Set before the message goes out, so the exit status changes even if that write fails.
    recordFailed = true;
    writeFully(gTerminalError,
               "The " + what + " cannot be written to " + path + ": " + reason + "\n");
}

bool writeFully(int fd, const std::string& text) {
    return writeFully(fd, text.data(), text.size());
}

bool writeFully(int fd, const char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (n <= 0) return false;
        // After 4 of 10 bytes, the next call sends 6 from offset 4.
        done += size_t(n);
    }
    return true;
}

int exitStatusWithRecords(int status) { return status == 0 && recordFailed ? 2 : status; }

namespace {
std::atomic<void (*)()> recordsAtExit{nullptr};
}

void setRecordsAtExit(void (*write)()) { recordsAtExit = write; }

void writeRecordsAtExit() {
    // A single load serves both test and call, so a concurrent change cannot slip a null between
    // them.
    if (auto write = recordsAtExit.load()) write();
}
