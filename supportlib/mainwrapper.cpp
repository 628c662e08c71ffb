#include "mainwrapper.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ext/stdio_sync_filebuf.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ConsoleTextView.h"
#include "console.h"
#include "crashreport.h"
#include "displayprobe.h"
#include "gwindow.h"
#include "mainthread.h"
#include "private/commandlinepriv.h"
#include "private/consolepriv.h"
#include "private/gplatform.h"
#include "private/scriptclockpriv.h"
#include "private/scriptstartpriv.h"
#include "private/stacktracepriv.h"
#include "qtmessages.h"
#include "records.h"
#include "startup.h"
#include "stopsignals.h"
#include "transcript.h"
#include "windowfocus.h"

ConsoleTextView* gConsoleView = nullptr;
std::atomic<bool> gAppTerminating{false};
int gPipesToClose[3] = {-1, -1, -1};
int gEndOfInput = -1;

namespace {

const char* const kApplicationName = "Tarsel Project";

// The descriptor-level read and write of the standard streams, which the
// console's replacements call; the cookie points to the descriptor.
int descriptorRead(void* cookie, char* buf, int n) {
    ssize_t got;
    do {
        got = read(*static_cast<int*>(cookie), buf, size_t(n));
    } while (got < 0 && errno == EINTR);
    return int(got);
}

int descriptorWrite(void* cookie, const char* buf, int n) {
    return writeFully(*static_cast<int*>(cookie), buf, size_t(n)) ? n : -1;
}

int stdinDescriptor = STDIN_FILENO;
int stdoutDescriptor = STDOUT_FILENO;
int stderrDescriptor = STDERR_FILENO;

// Output and errors reach the console through two pipes, which it reads
// as their bytes come. To keep their order, the first write to one stream
// after writes to the other waits until the console has read what the other
// pipe holds (for kStreamSwitchWait at most, should the console not read);
// writes that follow writes to the same stream go at once.
enum class Stream { None, Output, Error };
constexpr auto kStreamSwitchWait = std::chrono::milliseconds(500);
// The stream written last, by any thread of the program.
std::atomic<Stream> lastStream{Stream::None};
// The program's ends of the output and error pipes, which stay open whatever
// the program does with descriptors 1 and 2; they tell what the pipe holds.
int outputPipeEnd = -1;
int errorPipeEnd = -1;

// Waits until the console has read all that the pipe holds, or the longest
// wait has passed.
void waitUntilConsoleHasRead(int pipeEnd) {
    // The console reads on the main thread, which cannot wait for itself.
    if (isMainThread()) return;
    auto deadline = std::chrono::steady_clock::now() + kStreamSwitchWait;
    int unread = 0;
    while (ioctl(pipeEnd, FIONREAD, &unread) == 0 && unread > 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Makes `stream` the one written now; after writes to the other stream,
// waits until the console has read them.
void switchTo(Stream stream) {
    Stream before = lastStream.exchange(stream);
    if (before == Stream::Output && stream == Stream::Error) waitUntilConsoleHasRead(outputPipeEnd);
    if (before == Stream::Error && stream == Stream::Output) waitUntilConsoleHasRead(errorPipeEnd);
}

// Standard input's buffer for the C++ streams. At each end of input it
// clears the C stream's end-of-file mark, so that a program that clears
// std::cin after Ctrl+D goes on to read what is typed next, as on a terminal.
class ConsoleInputBuffer : public __gnu_cxx::stdio_sync_filebuf<char> {
public:
    using stdio_sync_filebuf::stdio_sync_filebuf;

protected:
    int_type underflow() override { return clearedAtEnd(stdio_sync_filebuf::underflow()); }
    int_type uflow() override { return clearedAtEnd(stdio_sync_filebuf::uflow()); }
    std::streamsize xsgetn(char* s, std::streamsize n) override {
        std::streamsize got = stdio_sync_filebuf::xsgetn(s, n);
        if (got < n) clearerr(file());
        return got;
    }

private:
    int_type clearedAtEnd(int_type c) {
        if (traits_type::eq_int_type(c, traits_type::eof())) clearerr(file());
        return c;
    }
};

// Waits for the next bytes on the input pipe or an end of input from the
// console (gEndOfInput), whichever comes first; bytes already sent go first.
// An end of input gives 0, once for each one the console gave.
int readInputOrEnd(void* cookie, char* buf, int n) {
    pollfd waits[2] = {{*static_cast<int*>(cookie), POLLIN, 0}, {gEndOfInput, POLLIN, 0}};
    pollAsInputWait(waits, gEndOfInput >= 0 ? 2 : 1);
    uint64_t one = 0;
    if (waits[0].revents == 0 && (waits[1].revents & POLLIN) &&
        read(gEndOfInput, &one, sizeof one) == sizeof one) {
        return 0;
    }
    return descriptorRead(cookie, buf, n);
}

// Whether the program would wait if it read standard input now: no bytes
// sent and no end of input given.
bool nothingToReadInConsole() {
    pollfd waits[2] = {{stdinDescriptor, POLLIN, 0}, {gEndOfInput, POLLIN, 0}};
    return poll(waits, gEndOfInput >= 0 ? 2 : 1, 0) == 0;
}

// Adapters between the stream library's cookie functions and the two
// replacements, which take int counts.
ssize_t cookieRead(void* cookie, char* buf, size_t size) {
    return patched_read(cookie, buf, int(std::min<size_t>(size, INT_MAX)));
}

ssize_t cookieWrite(void* cookie, const char* buf, size_t size) {
    size_t done = 0;
    while (done < size) {
        int part = int(std::min<size_t>(size - done, INT_MAX));
        if (patched_errwrite(cookie, buf + done, part) < 0) return 0;
        done += size_t(part);
    }
    return ssize_t(size);
}

ssize_t cookieWriteOutput(void* cookie, const char* buf, size_t size) {
    switchTo(Stream::Output);
    return descriptorWrite(cookie, buf, int(std::min<size_t>(size, INT_MAX)));
}

// The window that had the keyboard when the program began to read standard
// input, which gets it back once the program turns to its graphics window;
// main thread only.
QPointer<QWidget> keyboardBeforeRead;
// Set once a read of standard input has its line: the keyboard may go back
// to keyboardBeforeRead when the program next reads events or pauses.
std::atomic<bool> keyboardLentToConsole{false};

// A window of the program's other than the console that shows (the graphics
// window), or null.
QWidget* shownWindowBesideConsole() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != gConsoleView->window() && widget->windowType() == Qt::Window &&
            widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// A read takes the keyboard for the console. A read that follows another,
// the keyboard still with the console, keeps the window that had it before
// the first. Where no window of the program has the keyboard yet (the
// graphics window, just shown, is still on its way to it), the graphics
// window is the one that gets it back.
void bringConsoleForward() {
    if (gConsoleView == nullptr) return;
    runOnMainThread([] {
        QWidget* active = QApplication::activeWindow();
        if (active != nullptr && active != gConsoleView->window()) {
            keyboardBeforeRead = active;
        } else if (keyboardBeforeRead == nullptr) {
            keyboardBeforeRead = shownWindowBesideConsole();
        }
        bringToFrontAsKeyWindow(gConsoleView->window());
    });
}

}  // namespace

// The console keeps the keyboard from one read to the next, however long the
// program takes between them, so that lines typed ahead reach the reads that
// follow, as in a terminal. It goes back to the window that had it only when
// the program turns to that window (reads its events or pauses), not after a
// quiet time, which a slow step between two reads would outlast; unless the
// keyboard has gone to yet another window (or program) meanwhile.
void giveKeyboardBackAfterReads() {
    // A plain load first: programs poll for events often, and a read of
    // standard input is rare.
    if (gConsoleView == nullptr || !keyboardLentToConsole.load(std::memory_order_relaxed) ||
        !keyboardLentToConsole.exchange(false)) {
        return;
    }
    runOnMainThread([] {
        QWidget* before = keyboardBeforeRead;
        keyboardBeforeRead = nullptr;
        QWidget* active = QApplication::activeWindow();
        if (before != nullptr && before->isVisible() &&
            (active == gConsoleView->window() || active == before)) {
            bringToFrontAsKeyWindow(before);
        }
    });
}

namespace {

void no_op(int) {}

std::string buildDate() {
    std::string date = __DATE__;
    date.erase(
        std::unique(date.begin(), date.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
        date.end());
    return date;
}

// The console's record when CONSOLE_TRANSCRIPT names a file, appended to
// as text arrives; null otherwise.
TranscriptFile* transcriptFile = nullptr;

void startTranscript() {
    std::string path = recordPath("CONSOLE_TRANSCRIPT");
    if (path.empty()) return;
    transcriptFile = new TranscriptFile(path);
    QObject::connect(gConsoleView, &ConsoleTextView::textArrived,
                     [](const QString& kind, const QString& text) {
                         transcriptFile->append(kind.toStdString(), text.toStdString());
                     });
}

void recordState() {
    if (transcriptFile != nullptr) {
        transcriptFile->appendLines(gConsoleView->stateLines().toStdString());
    }
}

const char* const kFinishLine = "\n\n[Program finished -- Hit RETURN to exit] ";

// The exit status once the program has finished; 0 while it runs.
int exitStatus = 0;
// Written by a thread of the user program when the program ends there other
// than by returning from Main.
int crashWake[2] = {-1, -1};
// Never joined nor detached, so that it can be signalled safely even as it
// ends; it lives until the process ends.
std::thread* userProgramThread = nullptr;

// On the main thread: the program has finished with the given exit status.
// From here on a line typed is the RETURN that ends the application, and the
// event script's idle ends.
void programCompleted(int status) {
    exitStatus = status;
    gConsoleView->studentProgramCompleted();
    recordState();
    setProgramEnded();
}

// On the main thread: takes in everything the program wrote, with what its
// standard output buffer still holds, unless one of its threads holds that
// buffer's lock. The pipe is emptied first, so that the flush cannot block.
void takeInProgramsOutput() {
    gConsoleView->drainPipes();
    if (ftrylockfile(stdout) == 0) {
        fflush_unlocked(stdout);
        funlockfile(stdout);
    }
    gConsoleView->drainPipes();
}

// Takes in everything the stopped program wrote. What its other threads
// write afterwards goes nowhere, as if the process had ended.
void takeInStoppedProgramsOutput() {
    takeInProgramsOutput();
    int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(nowhere, STDOUT_FILENO);
    dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0) close(nowhere);
    gConsoleView->drainPipes();
}

// True when the console's text taken in so far is empty or ends a line.
bool consoleTextEndsLine() { return gConsoleView->takenInEndsLine(); }

// The red line for a fatal signal on a thread of the program, on a line of
// its own.
void showFatalSignal(int signal) {
    std::string start = consoleTextEndsLine() ? "" : "\n";
    gConsoleView->appendString(
        QString::fromStdString(start + crashLine(signal) + "\n" + wantedPlace(crashCalls())),
        gConsoleView->errorAttributes());
}

// On the main thread: the program ended on one of its threads by a crash, an
// escaping exception (whose red line that thread wrote) or exit(). The
// thread that runs Main stops where it is, then the console shows what the
// program wrote, the red line of a crash and the finish line.
// The thread that ended the program waits while this goes forward, and
// ends the process itself should it stall (noteEndShowing).
void showProgramEnd() {
    ProgramEnd end = programEnd();
    noteEndShowing(false);
    stopWatchedThread();
    noteEndShowing(false);
    takeInStoppedProgramsOutput();
    noteEndShowing(false);
    if (end.kind == ProgramEnd::Crashed) showFatalSignal(end.value);
    noteEndShowing(false);
    gConsoleView->appendString(kFinishLine, gConsoleView->outputAttributes());
    programCompleted(end.exitStatus());
    // Shown once the event loop runs again, which paints.
    QTimer::singleShot(0, [] { noteEndShowing(true); });
}

size_t consoleBytesInHand(const char** bytes, bool* error) {
    return gConsoleView->bytesInHand(bytes, error);
}

void watchForProgramEnd() {
    if (pipe(crashWake) != 0) return;
    for (int fd : crashWake) fcntl(fd, F_SETFD, FD_CLOEXEC);
    auto* notifier = new QSocketNotifier(crashWake[0], QSocketNotifier::Read, gConsoleView);
    QObject::connect(notifier, &QSocketNotifier::activated, [notifier] {
        notifier->setEnabled(false);
        showProgramEnd();
    });
    // The window's flush takes the drawing lock.
    stopOnlyWithout(drawingLockHeldByThisThread);
    watchProgramEnds({crashWake[1], gTerminalError,
                      transcriptFile != nullptr ? transcriptFile->descriptor() : -1,
                      gPipesToClose[1], gPipesToClose[2], consoleBytesInHand, consoleTextEndsLine});
}

// Main through the main wrapper; the exit status: 1 when an exception
// escaped Main, which another type than ErrorException also reports.
int runMain() {
    recordThrowsWhenCaughtByCaller();
    try {
        mainWrapper();
    } catch (...) {
        reportEscapedException();
        return 1;
    }
    return gErrorEscapedMain ? 1 : 0;
}

// The application's delegate: About, launching, the user program's
// thread, and termination.
struct Glue {
    static void showAbout() {
        QMessageBox::about(gConsoleView->window(), QString("About ") + kApplicationName,
                           QString("<b>%1</b><p>Version: Info: Tarsel library built on %2</p>")
                               .arg(kApplicationName, QString::fromStdString(buildDate())));
    }

    // A graphics window made before main() shows what was drawn into it.
    static void applicationDidFinishLaunching() {
        GPlatform().repaint(1);
        watchForProgramEnd();
        keepOutputOnStopSignals(endForStopSignal, true);
        startScriptInConsole(gConsoleView);
        userProgramThread = new std::thread(studentMain);
    }

    // When another thread of the program ended it first, this one stops.
    static void studentMain() {
        std::signal(SIGINT, no_op);
        catchCrashesOnThisThread();
        int status = runMain();
        if (!claimReturnFromMain()) stopHereForGood();
        // What the program drew shows, also when it asked for no repaint
        // or its window is gone, and is in the snapshot before the finish
        // line, so that a script needs no RETURN to get it.
        GPlatform().repaint(1);
        writeSnapshotAtMainsEnd();
        // What the program's exit-time handlers print comes before the
        // finish line, as it would before the shell's prompt.
        runExitTimeHandlersOfMain();
        std::cout.clear();
        std::cout << kFinishLine << std::flush;
        runOnMainThread([status] { programCompleted(status); });
    }

    // The graphics window's picture comes first, before its painter could see
    // the termination; then the user program stops, so that the transcript
    // holds all it wrote. A thread of it still writing must not die of a
    // broken pipe between the closing of the console's ends and the end of
    // the process.
    static void applicationWillTerminate() {
        writeGraphicsSnapshot();
        stopWatchedThread();
        gAppTerminating = true;
        if (transcriptFile != nullptr) gConsoleView->readRemainingOutput();
        recordState();
        std::signal(SIGPIPE, SIG_IGN);
        for (int& fd : gPipesToClose) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
    }

    // A stop signal from outside (a grader's timeout): the application's end
    // as at Quit, on the main thread (for five seconds at most, should it be
    // stuck), before the process ends by the signal.
    static void endForStopSignal() {
        auto ended = std::make_shared<std::promise<void>>();
        std::future<void> done = ended->get_future();
        runOnMainThread([ended] {
            applicationWillTerminate();
            ended->set_value();
        });
        done.wait_for(std::chrono::seconds(5));
    }
};

struct menuitem {
    const char* title;
    std::function<void()> action;
    const char* keyEquivalent;
};

QMenu* CreateMenuWithItems(QMenuBar* bar, const QString& title,
                           const std::vector<menuitem>& items) {
    QMenu* menu = bar->addMenu(title);
    for (const menuitem& item : items) {
        if (item.title == nullptr) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.title, item.action);
        if (*item.keyEquivalent != '\0') {
            action->setShortcut(QKeySequence(QString("Ctrl+") + item.keyEquivalent));
        }
    }
    return menu;
}

}  // namespace

// The application menu (titled with the application's name, since an empty
// title could not be seen) and the "Edit" menu, on the console window.
void CreateMenus() {
    QMenuBar* bar = static_cast<QMainWindow*>(gConsoleView->window())->menuBar();
    ConsoleTextView* view = gConsoleView;
    QString aboutTitle = QString("About ") + kApplicationName;
    QMenu* application =
        CreateMenuWithItems(bar, kApplicationName,
                            {{"About ", Glue::showAbout, ""},
                             {nullptr, nullptr, ""},
                             {"Hide ", [view] { view->window()->showMinimized(); }, "h"},
                             {nullptr, nullptr, ""},
                             {"Quit ", TerminateApp, "q"}});
    application->actions().first()->setText(aboutTitle);
    CreateMenuWithItems(bar, "Edit",
                        {{"Cut ", [view] { view->cut(); }, "x"},
                         {"Copy", [view] { view->copy(); }, "c"},
                         {"Paste", [view] { view->paste(); }, "v"},
                         {"Select All", [view] { view->selectAll(); }, "a"}});
}

namespace {

void ChdirToAppDirectory() {
    QString directory = QCoreApplication::applicationDirPath();
    if (!directory.isEmpty()) QDir::setCurrent(directory);
}

// The user's home directory: HOME when set, else the password database.
std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

void applyConsoleFontFile() {
    std::string home = homeDirectory();
    if (home.empty()) return;
    std::ifstream file(home + "/.consoleFont");
    std::string line;
    if (file && std::getline(file, line)) setConsoleFont(line);
}

bool waylandPluginInstalled() {
    QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
    return !platforms.entryList({"*wayland*"}, QDir::Files).isEmpty();
}

void setCloseOnExec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

// A pipe whose end `keep` replaces descriptor `target`; returns both ends.
void pipeOnto(int ends[2], int keep, int target) {
    if (pipe(ends) != 0) ends[0] = ends[1] = -1;
    dup2(ends[keep], target);
    setCloseOnExec(ends[0]);
    setCloseOnExec(ends[1]);
}

// Main on this thread, without the console, with the event script if there
// is one; an exception escaping it shows as in the console and ends the
// program with status 1. A grader's stop signal keeps what it wrote.
void runMainPlainly() {
    reportCrashesWithoutConsole();
    recordThrowsWhenCaughtByCaller();
    keepOutputOnStopSignals(writeGraphicsSnapshot, false);
    startScriptPlainly();
    try {
        Main();
    } catch (...) {
        reportEscapedException();
        std::exit(1);
    }
}

// The folder that holds the executable, which the console works in; "" when
// it cannot be read.
std::string executableFolder() {
    std::error_code failed;
    std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", failed);
    return failed ? "" : program.parent_path().string();
}

// Main on this thread without a window, by the console's rules: errors can
// be caught, one escaping Main shows its red line, and its status is the
// console's; the working directory and the failure places are as in the
// console. With the event script if there is one.
[[noreturn]] void runMainByConsoleRules() {
    std::string folder = executableFolder();
    std::error_code unchanged;  // the console too stays where it is then
    if (!folder.empty()) std::filesystem::current_path(folder, unchanged);
    showPlaceInReports();
    reportCrashesWithoutConsole();
    keepOutputOnStopSignals(writeGraphicsSnapshot, false);
    startScriptPlainly();
    std::exit(runMain());
}

// Set once makeConsoleApplication has looked for a display; main thread only.
bool consoleDecided = false;

// Why the console cannot show, when no display serves. Made at first use,
// since it may be needed before main() starts.
std::string& noDisplayReason() {
    static auto* reason = new std::string;
    return *reason;
}

// The application and the console window, made once on the main thread: as
// the console starts, or earlier for a graphics window made before main().
// False when no display serves (noDisplayReason says why).
bool makeConsoleApplication(int argc, char** argv) {
    if (consoleDecided) return gConsoleView != nullptr;
    consoleDecided = true;
    // A program with a main() of its own that made a graphics window at file
    // scope has the window's application already, off the screen: the
    // console could only be made off the screen too, where nobody could
    // read it or press RETURN.
    if (QCoreApplication::instance() != nullptr) {
        noDisplayReason() = "a graphics window was made before main() started the console";
        return false;
    }
    DisplayChoice display = chooseDisplay(waylandPluginInstalled());
    if (!display.reason.empty()) {
        noDisplayReason() = display.reason;
        return false;
    }
    if (!display.platform.empty()) qputenv("QT_QPA_PLATFORM", display.platform.c_str());
    routeQtMessages();
    static int applicationArgc = argc;
    auto* application = new QApplication(applicationArgc, argv);
    // Qt's start-up takes the user's locale for the C library; the program
    // computes in the "C" locale, as it would without the console.
    std::setlocale(LC_ALL, "C");
    closeDisplayProbe();
    application->setQuitOnLastWindowClosed(false);
    gConsoleView = ConsoleTextView::createConsoleInWindow();
    QObject::connect(gConsoleView, &ConsoleTextView::terminateRequested, TerminateApp);
    CreateMenus();
    return true;
}

}  // namespace

void startApplicationAhead() {
    int argc = 0;
    char** argv = nullptr;
    if (!startupMainAhead(argc, argv) || std::getenv("NOCONSOLE") != nullptr) return;
    makeConsoleApplication(argc, argv);
}

void startupMain(int argc, char** argv) {
    rememberCommandLine(argc, argv);
    installFrameHost();
    openEventScriptAndRecord();
    if (std::getenv("NOCONSOLE") != nullptr) {
        runMainPlainly();
    } else {
        CustomApplicationMain(argc, argv);
    }
    std::exit(0);
}

void CustomApplicationMain(int argc, char** argv) {
    if (!makeConsoleApplication(argc, argv)) {
        std::fprintf(stderr, "The program runs in the terminal: no console window (%s).\n",
                     noDisplayReason().c_str());
        runMainByConsoleRules();
    }
    ChdirToAppDirectory();
    showPlaceInReports();
    ConnectConsoleToStdio(gConsoleView);
    startTranscript();
    applyConsoleFontFile();
    QTimer::singleShot(0, Glue::applicationDidFinishLaunching);
    QApplication::exec();
    TerminateApp();
}

void ConnectConsoleToStdio(ConsoleTextView* view) {
    int out[2], err[2], in[2];
    pipeOnto(out, 1, STDOUT_FILENO);
    gTerminalError = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    pipeOnto(err, 1, STDERR_FILENO);
    pipeOnto(in, 0, STDIN_FILENO);
    // A larger output pipe lets the console take in more at each read.
    fcntl(out[0], F_SETPIPE_SZ, 1024 * 1024);
    gPipesToClose[0] = in[1];
    gPipesToClose[1] = out[0];
    gPipesToClose[2] = err[0];

    outputPipeEnd = out[1];
    errorPipeEnd = err[1];

    std::fflush(stdout);
    stdout = fopencookie(&stdoutDescriptor, "w", {nullptr, cookieWriteOutput, nullptr, nullptr});
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    stdin = fopencookie(&stdinDescriptor, "r", {cookieRead, nullptr, nullptr, nullptr});
    setvbuf(stdin, nullptr, _IOLBF, BUFSIZ);
    stderr = fopencookie(&stderrDescriptor, "w", {nullptr, cookieWrite, nullptr, nullptr});
    setvbuf(stderr, nullptr, _IONBF, 0);
    // The streams name their descriptors, which a stream made on them
    // (std::ios::sync_with_stdio(false) makes the C++ streams' own) reads
    // and writes directly.
    stdout->_fileno = STDOUT_FILENO;
    stdin->_fileno = STDIN_FILENO;
    stderr->_fileno = STDERR_FILENO;
    // The C++ streams read and write through the same C streams, so that
    // both levels share one input buffer. These live until the process ends.
    auto* inputBuffer = new ConsoleInputBuffer(stdin);
    auto* outputBuffer = new __gnu_cxx::stdio_sync_filebuf<char>(stdout);
    auto* errorBuffer = new __gnu_cxx::stdio_sync_filebuf<char>(stderr);
    std::cin.rdbuf(inputBuffer);
    std::cout.rdbuf(outputBuffer);
    std::cerr.rdbuf(errorBuffer);
    std::clog.rdbuf(errorBuffer);

    startRedLinesOnFreshLine(consoleEndsLine);
    view->setInput(in[1], out[0], err[0]);
    gEndOfInput = eventfd(0, EFD_SEMAPHORE | EFD_NONBLOCK | EFD_CLOEXEC);
    view->setEndOfInput(gEndOfInput);
    setInputCheck(nothingToReadInConsole);
}

// What the user sent before the program asked for it stays in the pipe, in
// order, as a terminal keeps type-ahead.
int patched_read(void* cookie, char* buf, int n) {
    bringConsoleForward();
    repaint();
    int got = readInputOrEnd(cookie, buf, n);
    keyboardLentToConsole = true;
    return got;
}

int patched_errwrite(void* cookie, const char* buf, int n) {
    if (toolkitOutputMuted()) return n;
    switchTo(Stream::Error);
    return descriptorWrite(cookie, buf, n);
}

bool consoleEndsLine() {
    if (gConsoleView == nullptr) return true;
    if (isMainThread()) {
        takeInProgramsOutput();
        return consoleTextEndsLine();
    }
    std::cout.flush();
    std::fflush(stdout);
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> endsLine = answer->get_future();
    runOnMainThread([answer] {
        gConsoleView->drainPipes();
        answer->set_value(consoleTextEndsLine());
    });
    return endsLine.wait_for(std::chrono::seconds(1)) != std::future_status::ready ||
           endsLine.get();
}

// A thread of the program that asks stops for good, so that nothing after
// its call runs; the main thread ends the process once it takes the
// request. Without the console no event loop takes requests: the asking
// thread, whichever it is, ends the process itself, after what it printed.
void TerminateApp() {
    if (gConsoleView != nullptr && !isMainThread()) {
        std::fflush(stdout);
        runOnMainThread(TerminateApp);
        stopHereForGood();
    }
    if (gConsoleView == nullptr) std::fflush(stdout);
    Glue::applicationWillTerminate();
    _exit(exitStatusWithRecords(exitStatus));
}

bool showFailureInConsole(const std::string& line) {
    if (gConsoleView == nullptr || !isMainThread()) return false;
    std::string start = consoleEndsLine() ? "" : "\n";
    gConsoleView->appendString(QString::fromStdString(start + line),
                               gConsoleView->errorAttributes());
    return true;
}

void mmSetConsoleProps(int size, int width, int height) {
    if (gConsoleView == nullptr) return;
    auto apply = [size, width, height] { gConsoleView->setConsoleProps(size, width, height); };
    if (isMainThread()) {
        apply();
    } else {
        runOnMainThread(apply);
    }
}

void CocoaConsoleResize(int x, int y, int width, int height) {
    if (gConsoleView == nullptr) return;
    runOnMainThread([x, y, width, height] {
        int screenHeight = gConsoleView->window()->screen()->geometry().height();
        gConsoleView->setWindowFrame(QRect(x, screenHeight - y - height, width, height));
    });
}
