#include "private/scriptstartpriv.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "ConsoleTextView.h"
#include "mainthread.h"
#include "private/geventscriptpriv.h"
#include "private/geventspriv.h"
#include "private/gplatform.h"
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
    if (!script.empty()) eventScript = readEventScript(script, std::getenv("GWINDOW_EVENTS"));
    std::string record = recordPath("GWINDOW_RECORD");
    recording = !record.empty();
    if (recording) startEventRecord(record);
}

void startScriptPlainly() {
    setNoPersonGivesInput();
    if (!eventScript) return;
    ScriptActions actions = commonActions();
    std::function<void()> finished;
    int input = eventScript->sendsInput() ? replaceStandardInput() : -1;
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
    actions.input = [console](const std::string& line) {
        runOnMainThread([console, line] { console->typeLine(QString::fromStdString(line)); });
    };
    startEventScript(std::move(*eventScript), std::move(actions), nullptr);
    eventScript.reset();
}
