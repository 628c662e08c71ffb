/*
 * Decides, before the toolkit starts, which display platform can be used, by turning environment
 * variables into either a platform name or a reason for failure. chooseDisplay asks xReason and
 * waylandReason, where an empty string means the display answers, and both run their probe through
 * answersInTime. The X probe leaves its library and connection in two globals guarded by
 * probeMutex, and closeDisplayProbe later releases them.
 */
#include "displayprobe.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "private/lockorderpriv.h"
#include "private/threadsafetypriv.h"

namespace {

// Applies to each probe separately, so when X and Wayland both hang, chooseDisplay waits about 10
// seconds.
constexpr auto kProbeTimeout = std::chrono::seconds(5);

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The probe's connection to the X server stays open until the toolkit has
// its own: an X server resets when its last client leaves, and a connection
// made during the reset fails.
Mutex probeMutex SUPPORTLIB_LEAF_LOCK;
void* probeLibrary SUPPORTLIB_GUARDED_BY(probeMutex) = nullptr;
void* probeConnection SUPPORTLIB_GUARDED_BY(probeMutex) = nullptr;

// Connects to the X server through the client library that the toolkit's
// X support uses, loaded only for this question.
bool xServerAnswers(const std::string& display) {
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (xcb == nullptr) return false;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    // xcb_disconnect is looked up here although it is not called, because closeDisplayProbe calls
    // it without checking for null.
    if (connect == nullptr || hasError == nullptr || dlsym(xcb, "xcb_disconnect") == nullptr) {
        dlclose(xcb);
        return false;
    }
    void* connection = connect(display.c_str(), nullptr);
    bool answers = hasError(connection) == 0;
    // Taken only after connecting, so a server that stalls the probe does not keep the mutex held.
    MutexLock lock(probeMutex);
    probeLibrary = xcb;
    probeConnection = connection;
    return answers;
}

bool waylandAnswers(const std::string& name) {
    std::string path = name;
    // A relative name is joined to the runtime directory: "wayland-0" with "/run/user/1000" gives
    // "/run/user/1000/wayland-0".
    if (path.empty() || path[0] != '/') path = variable("XDG_RUNTIME_DIR") + "/" + name;
    sockaddr_un address{};
    // The >= leaves room for the terminating null that strcpy writes.
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool answers = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answers;
}

// Runs a probe on a thread of its own so that a server that accepts the
// connection but never replies cannot hold up the program.
bool answersInTime(bool (*probe)(const std::string&), const std::string& name) {
    // Shared with the detached thread, which may outlive this call after a timeout and must still
    // have a promise to set.
    auto result = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = result->get_future();
    std::thread([probe, name, result] { result->set_value(probe(name)); }).detach();
    return answer.wait_for(kProbeTimeout) == std::future_status::ready && answer.get();
}

std::string xReason(const std::string& display) {
    if (display.empty()) return "DISPLAY is not set";
    if (answersInTime(xServerAnswers, display)) return "";
    return "the X display \"" + display + "\" does not answer";
}

std::string waylandReason(const std::string& name, bool supported) {
    if (name.empty()) return "WAYLAND_DISPLAY is not set";
    if (!supported) return "Qt's Wayland support is not installed";
    if (answersInTime(waylandAnswers, name)) return "";
    return "the Wayland display \"" + name + "\" does not answer";
}

}  // namespace

void closeDisplayProbe() {
    MutexLock lock(probeMutex);
    if (probeLibrary == nullptr) return;
    using Disconnect = void (*)(void*);
    reinterpret_cast<Disconnect>(dlsym(probeLibrary, "xcb_disconnect"))(probeConnection);
    dlclose(probeLibrary);
    // Clearing the pointers makes a second call return early instead of disconnecting twice.
    probeLibrary = probeConnection = nullptr;
}

DisplayChoice chooseDisplay(bool waylandSupported) {
    std::string platform = variable("QT_QPA_PLATFORM");
    std::string display = variable("DISPLAY");
    std::string wayland = variable("WAYLAND_DISPLAY");
    // rfind from position 0 is a prefix test, so a value with options after "xcb" matches too.
    if (platform.rfind("xcb", 0) == 0) return {"", xReason(display)};
    if (platform.rfind("wayland", 0) == 0) return {"", waylandReason(wayland, waylandSupported)};
    if (!platform.empty()) return {"", ""};
    if (display.empty() && wayland.empty()) return {"", "DISPLAY and WAYLAND_DISPLAY are not set"};
    std::string xWhy = xReason(display);
    if (xWhy.empty()) return {"xcb", ""};
    if (wayland.empty()) return {"", xWhy};
    // With DISPLAY unset and a Wayland compositor that answers, xWhy is "DISPLAY is not set" but
    // is dropped, and "wayland" is returned.
    std::string waylandWhy = waylandReason(wayland, waylandSupported);
    if (waylandWhy.empty()) return {"wayland", ""};
    return {"", xWhy + ", and " + waylandWhy};
}
