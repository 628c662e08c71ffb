// The frame's Host (see private/hostpriv.h): the console application, the
// user program's end and the main thread's loop, for the layers below.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QRect>

#include "ConsoleTextView.h"
#include "gwindow.h"
#include "mainwrapper.h"
#include "private/gintervaltimerpriv.h"
#include "private/hostpriv.h"

namespace {

// Keeps no state of its own: isEnding() and hasConsole() read the globals afresh at each call.
class FrameHost : public Host {
public:
    bool isEnding() override { return gAppTerminating; }

    bool hasConsole() override { return gConsoleView != nullptr; }

    void startConsoleAhead() override { startApplicationAhead(); }

    // Call only while hasConsole() is true, since gConsoleView is dereferenced here.
    void placeConsole(int x, int y, int width, int height) override {
        gConsoleView->setWindowFrame(QRect(x, y, width, height));
    }

    // Acts as if Return were pressed in a completed console; otherwise sends nothing and returns
    // false.
    bool endAfterFinish() override {
        if (gConsoleView == nullptr || !gConsoleView->isCompleted()) return false;
        // sendEvent delivers before it returns and takes no ownership, so the event can live on
        // the stack.
        QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(gConsoleView, &returnKey);
        return true;
    }

    void beforeBlockingRead() override { repaint(); }

    void programTurnsToWindow() override { giveKeyboardBackAfterReads(); }

    void writeRedLine(const std::string& message) override {
        // Prefix and newline are for the console only; when it does not take the text, the base
        // class gets the bare message.
        if (!showFailureInConsole("Error: " + message + "\n")) Host::writeRedLine(message);
    }

    bool startMainThreadTicks(unsigned generation, std::chrono::steady_clock::time_point firstDue,
                              std::chrono::nanoseconds period) override {
        return gintervaltimer::startMainThreadTicks(generation, firstDue, period);
    }

    void stopMainThreadTicks() override { gintervaltimer::stopMainThreadTicks(); }

protected:
    void end() override { TerminateApp(); }
};

}  // namespace

void installFrameHost() {
    // Made on the first call and reused later; being static, it outlives this function as the
    // installed host.
    static FrameHost frameHost;
    setHost(frameHost);
}
