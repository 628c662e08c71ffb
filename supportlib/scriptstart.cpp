#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ext/stdio_sync_filebuf.h>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "ConsoleTextView.h"
#include "mainthread.h"
#include "private/geventscriptpriv.h"
#include "private/geventspriv.h"
#include "private/gplatform.h"
#include "private/scriptclockpriv.h"
#include "private/scriptstartpriv.h"
#include "records.h"

namespace {

// The script read at start-up, until it starts.
std::optional<EventScript> eventScript;

void postScriptedMouse(int kind, int x, int y) {
    MouseEventHandler(kind, x, y, contentContains(x, y));
}

void writeScriptedSnapshot(const std::string& file) {
    writeWindowPicture(pathFromStartDirectory(file));
}

ScriptActions commonActions() {
    ScriptActions actions;
    actions.mouse = postScriptedMouse;
    actions.snapshot = writeScriptedSnapshot;
    return actions;
}

void sendAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += size_t(n);
    }
}

// Standard input from the script: a socket (whose writes raise no SIGPIPE
// when the program has closed its end) in place of descriptor 0; returns
// the script's end, -1 when none could be made.
int replaceStandardInput() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return -1;
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
    return ends[1];
}

// Standard input read through a function that lets the script's idle see
// a read that waits; a C stream over descriptor 0, which both the C and the
// C++ streams read. It lives until the process ends.
bool nothingToReadPlainly() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) == 0;
}

ssize_t readAsInputWait(void*, char* buf, size_t size) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    pollAsInputWait(&input, 1);
    ssize_t got;
    do {
        got = read(STDIN_FILENO, buf, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

void watchStandardInputReads() {
    setInputCheck(nothingToReadPlainly);
    stdin = fopencookie(nullptr, "r", {readAsInputWait, nullptr, nullptr, nullptr});
    std::cin.rdbuf(new __gnu_cxx::stdio_sync_filebuf<char>(stdin));
}

// The line typed into the console on the main thread, returning once it is
// sent, so that an idle line after it sees the program read it.
void typeIntoConsole(ConsoleTextView* console, const std::string& line) {
    auto typed = std::make_shared<std::promise<void>>();
    std::future<void> done = typed->get_future();
    runOnMainThread([typed, console, line] {
        console->typeLine(QString::fromStdString(line));
        typed->set_value();
    });
    done.wait();
}

// Whether GWINDOW_RECORD asked for a record; set once at start-up.
bool recording = false;

// Each line of a text sent from the console, without its newline.
void recordSentText(const QString& kind, const QString& text) {
    if (kind != "input") return;
    QStringList lines = text.split('\n');
    lines.removeLast();
    for (const QString& line : lines) recordInputLine(line.toStdString());
}

}  // namespace

void openEventScriptAndRecord() {
    std::string script = recordPath("GWINDOW_EVENTS");
    if (!script.empty())
        eventScript.emplace(readEventScript(script, std::getenv("GWINDOW_EVENTS")));
    if (eventScript && eventScript->scriptTime) useScriptTime();
    std::string record = recordPath("GWINDOW_RECORD");
    recording = !record.empty();
    if (recording) startEventRecord(record);
}

void startScriptPlainly() {
    setNoPersonGivesInput();
    if (!eventScript) return;
    watchStandardInputReads();
    ScriptActions actions = commonActions();
    std::function<void()> finished;
    int input = eventScript->sendsInput ? replaceStandardInput() : -1;
    if (input >= 0) {
        actions.input = [input](const std::string& line) { sendAll(input, line + "\n"); };
        finished = [input] { shutdown(input, SHUT_WR); };
    }
    startEventScript(std::move(*eventScript), std::move(actions), finished);
    eventScript.reset();
}

void startScriptInConsole(ConsoleTextView* console) {
    // Only a record listens: a listener makes the console copy all output.
    if (recording) QObject::connect(console, &ConsoleTextView::textArrived, recordSentText);
    if (!eventScript) return;
    ScriptActions actions = commonActions();
    actions.input = [console](const std::string& line) { typeIntoConsole(console, line); };
    startEventScript(std::move(*eventScript), std::move(actions), nullptr);
    eventScript.reset();
}
