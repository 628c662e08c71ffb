// The window toolkit's diagnostics (see qtmessages.h).
#include "qtmessages.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "records.h"

namespace {

// The terminal's standard error, kept before the console takes the stream
// over; -1 when the messages go nowhere. Written once, before the handler
// is installed.
int messageFd = -1;

void writeMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (messageFd < 0 && type != QtFatalMsg) return;
    QByteArray line = message.toUtf8() + '\n';
    int fd = messageFd >= 0 ? messageFd : STDERR_FILENO;
    (void)!write(fd, line.constData(), size_t(line.size()));
}

bool showToolkitMessages() { return std::getenv("SUPPORTLIB_QT_MESSAGES") != nullptr; }

thread_local int mutedDepth = 0;

// stderr in plain mode once a thread has been muted: the process's standard
// error, but for the muted threads.
ssize_t forwardUnlessMuted(void*, const char* buf, size_t size) {
    if (toolkitOutputMuted()) return ssize_t(size);
    return writeFully(STDERR_FILENO, buf, size) ? ssize_t(size) : -1;
}

// The console puts a stream of its own in stderr's place, which asks
// toolkitOutputMuted; without it (plain mode) this one goes there, once.
void filterStandardError() {
    static std::once_flag replaced;
    std::call_once(replaced, [] {
        if (fileno(stderr) != STDERR_FILENO) return;
        FILE* filtered = fopencookie(nullptr, "w", {nullptr, forwardUnlessMuted, nullptr, nullptr});
        if (filtered == nullptr) return;
        setvbuf(filtered, nullptr, _IONBF, 0);
        std::fflush(stderr);
        stderr = filtered;
    });
}

}  // namespace

ToolkitOutputMuted::ToolkitOutputMuted() {
    filterStandardError();
    ++mutedDepth;
}

ToolkitOutputMuted::~ToolkitOutputMuted() { --mutedDepth; }

bool toolkitOutputMuted() { return mutedDepth > 0 && !showToolkitMessages(); }

void routeQtMessages() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        if (showToolkitMessages()) {
            messageFd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        }
        qInstallMessageHandler(writeMessage);
    });
}
