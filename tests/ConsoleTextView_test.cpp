// The console view on Qt's offscreen platform, driven with key events and
// connected to real pipes like the console of a running program.
#include "ConsoleTextView.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QTestEventList>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "eventwait.h"
#include "fontconfig.h"
#include "mainwrapper.h"
#include "windowplacement.h"

// patched_read lives in the application frame, which needs a user program.
int Main() { return 0; }

namespace {

// The offscreen platform warns about every window operation it lacks.
void quietPlatformWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Drops messages by their prefix alone; the rest still go to standard error, with the numeric
    // message type in front.
    if (message.startsWith("This plugin does not support")) return;
    std::fprintf(stderr, "%d: %s\n", int(type), qPrintable(message));
}

// Creates the one QApplication of the test process on the first call and returns at once on later
// ones. The font configuration, the message handler and the platform variable are set up before
// the constructor runs, because the application picks up its platform and fonts as it starts. The
// application is not deleted.
void ensureApplication() {
    if (QApplication::instance() != nullptr) return;
    static TestFontConfig fonts;
    qInstallMessageHandler(quietPlatformWarnings);
    // A platform already named in the environment is kept, so the tests can be run on another one
    // without a change here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so all three
    // are static rather than locals that end with this call.
    static int argc = 1;
    static char name[] = "ConsoleTextView_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// One step typed at the console: text, or a key with modifiers.
struct Key {
    // A text that is not empty decides the step: eventsFor then ignores key and modifiers.
    QString text;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
// Reads the text as UTF-8 and leaves the key at Key_unknown, which eventsFor does not look at when
// there is text.
Key typed(const char* text) { return {QString::fromUtf8(text)}; }
Key press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {QString(), key, modifiers};
}

// Turns the steps into one event list, in order, which the caller plays on a widget with
// simulate(). Nothing is sent to the console here.
QTestEventList eventsFor(const std::vector<Key>& keys) {
    QTestEventList events;
    for (const Key& key : keys) {
        if (key.text.isEmpty()) {
            events.addKeyClick(key.key, key.modifiers);
        } else {
            // One click for each character, so typed("Ada") reaches the view as three separate key
            // presses and releases.
            events.addKeyClicks(key.text);
        }
    }
    return events;
}

// The number of bytes in the pipe that nobody has read yet. When ioctl fails the result stays -1,
// which a wait for 0 does not mistake for an empty pipe.
int bytesWaiting(int fd) {
    int waiting = -1;
    ioctl(fd, FIONREAD, &waiting);
    return waiting;
}

// A stretch of console text of one kind: "output", "error" or "input". Neighbouring text of the
// same kind is one run, so "> " followed by "OUT\n" is expected as the single run "> OUT\n".
struct Run {
    const char* kind;
    std::string text;
};

// Writes a newline as a backslash and an n, so that each run stays on one transcript line: Ada
// with a newline becomes seven characters, quotes included. Other characters, even a quote, stay
// as they are.
std::string quotedForTranscript(const std::string& text) {
    std::string result = "\"";
    for (char c : text) result += c == '\n' ? std::string("\\n") : std::string(1, c);
    return result + "\"";
}

// The text that Console::transcript() must equal. For 3, false and the run output "abc" it is the
// lines committed 3, completed 0 and output "abc", each ended by a newline.
std::string transcriptOf(int committed, bool completed, const std::vector<Run>& runs) {
    std::string result =
        "committed " + std::to_string(committed) + "\ncompleted " + (completed ? "1" : "0") + "\n";
    for (const Run& run : runs)
        result += std::string(run.kind) + " " + quotedForTranscript(run.text) + "\n";
    return result;
}

// A console view wired to three pipes, with the test in the place of the running program. The view
// writes typed lines to in[1] and the test reads them from in[0]; the test writes to out[1] and
// err[1] and the view reads the other ends. View and test share one thread, so the view reacts
// only while events are processed: a test must wait, or call a helper that does, before it checks
// what arrived through a pipe.
class Console : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    void SetUp() override {
        for (int* ends : {in, out, err}) ASSERT_EQ(pipe(ends), 0);
        // Lets sent() read until the pipe is empty and then stop. The tests that call patched_read
        // clear the flag again, since a program's read waits for input.
        fcntl(in[0], F_SETFL, O_NONBLOCK);
        view = ConsoleTextView::createConsoleInWindow();
        view->setInput(in[1], out[0], err[0]);
        // With EFD_SEMAPHORE each read takes one from the count instead of the whole count, and
        // with EFD_NONBLOCK a read at zero fails instead of waiting. endsGiven() needs both to
        // count the ends one by one.
        endOfInput = eventfd(0, EFD_SEMAPHORE | EFD_NONBLOCK);
        view->setEndOfInput(endOfInput);
        gEndOfInput = endOfInput;
        QObject::connect(view, &ConsoleTextView::beeped, [this] { ++beeps; });
        QObject::connect(view, &ConsoleTextView::terminateRequested, [this] { ++terminations; });
    }

    void TearDown() override {
        // Both globals are reset before what they refer to goes away, so the next test does not
        // start with a closed descriptor or a deleted view.
        gConsoleView = nullptr;
        gEndOfInput = -1;
        close(endOfInput);
        // Deletes the view too, since view->window() is its topmost parent widget. The view goes
        // before the pipe ends that it was given are closed.
        delete view->window();
        for (int* ends : {in, out, err}) {
            close(ends[0]);
            close(ends[1]);
        }
    }

    // Writes bytes to one of the pipes and waits until the committed text ends with shown; text
    // still being typed lies after the committed length and is left out of the comparison. The
    // write blocks and the reader is on this same thread, so the bytes must fit in the pipe at
    // once: longer text goes through flood() or an enlarged pipe.
    void showOutput(int fd, const std::string& bytes, const QString& shown) {
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ASSERT_TRUE(waitFor([&] {
            return view->toPlainText().left(view->committedLength()).endsWith(shown);
        })) << bytes;
    }
    void output(const std::string& text) { showOutput(out[1], text, QString::fromStdString(text)); }
    // Writes more than a pipe holds, the console reading as it goes, and
    // waits until it is shown and nothing beyond the limits remains.
    void flood(const std::string& bytes, const QString& shown) {
        // With the flag set, a full pipe makes write fail instead of blocking, and the loop goes
        // on to processEvents(), where the view reads and makes room. A short write moves the
        // position on by the bytes taken. The flag stays set for the rest of the test.
        fcntl(out[1], F_SETFL, O_NONBLOCK);
        for (size_t at = 0; at < bytes.size();) {
            ssize_t n = write(out[1], bytes.data() + at, bytes.size() - at);
            if (n > 0) at += size_t(n);
            QCoreApplication::processEvents();
        }
        // Waiting for the last text alone could end too early, with old lines still to be removed,
        // so the limits are part of the condition.
        ASSERT_TRUE(waitFor([&] {
            QString text = view->toPlainText();
            return text.endsWith(shown) && text.size() <= kConsoleCharLimit &&
                   text.count('\n') < kConsoleLineLimit;
        }));
    }
    void errorOutput(const std::string& text) {
        showOutput(err[1], text, QString::fromStdString(text));
    }

    // Everything the console has written to the program's standard input.
    std::string sent() {
        // Gives the view a chance to write what it holds back before the pipe is drained. The
        // bytes are taken out, so a second call returns only what came after the first.
        QCoreApplication::processEvents();
        std::string bytes;
        char buffer[65536];
        ssize_t n;
        while ((n = read(in[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(n));
        return bytes;
    }

    // The transcript's runs and committed length; font and size are
    // checked apart.
    std::string transcript() const {
        // Newlines inside runs are escaped, so a line that starts with "font " or "content "
        // cannot be console text. A final newline survives the split and join as a last empty
        // item, which the comparison with transcriptOf needs.
        QStringList lines = view->transcript().split('\n');
        lines.removeIf([](const QString& line) {
            return line.startsWith("font ") || line.startsWith("content ");
        });
        return lines.join('\n').toStdString();
    }

    // The ends of input that the console has given and no read has taken.
    int endsGiven() {
        // Takes the ends it counts, so a second call reports only new ones.
        QCoreApplication::processEvents();
        int ends = 0;
        eventfd_t one;
        while (eventfd_read(endOfInput, &one) == 0) ++ends;
        return ends;
    }

    int in[2], out[2], err[2];
    int endOfInput = -1;
    ConsoleTextView* view = nullptr;
    int beeps = 0;
    int terminations = 0;
};

// One row of the key table: output arrives first, then the keys are played on the view, and the
// other fields are what must result. The field committed counts characters while sent holds UTF-8
// bytes: é, € and a newline are 3 characters but 2 + 3 + 1 = 6 bytes.
struct EditCase {
    const char* name;
    std::string output;
    std::vector<Key> keys;
    std::vector<Run> runs;
    int committed;
    std::string sent;
    int beeps;
    const char* clipboard = "";
};

// GoogleTest finds this overload by the argument's type and prints the row's name when a row
// fails, in place of a dump of the struct.
void PrintTo(const EditCase& edit, std::ostream* os) { *os << edit.name; }

// GoogleTest builds a new fixture for each row, so every row starts with an empty console, new
// pipes and both counters at 0.
class ConsoleEdits : public Console, public testing::WithParamInterface<EditCase> {};

TEST_P(ConsoleEdits, TextColoursCommitAndInputFollowTheRules) {
    const EditCase& edit = GetParam();
    // The clipboard belongs to the application and outlives a fixture. Setting it in each row, to
    // the empty default too, keeps a row from pasting what an earlier one copied.
    QGuiApplication::clipboard()->setText(edit.clipboard);
    if (!edit.output.empty()) output(edit.output);
    eventsFor(edit.keys).simulate(view);
    EXPECT_EQ(transcript(), transcriptOf(edit.committed, false, edit.runs));
    EXPECT_EQ(sent(), edit.sent);
    EXPECT_EQ(beeps, edit.beeps);
}

const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers shift = Qt::ShiftModifier;

// In each row the runs add up to the committed length plus the text still being typed. "name? "
// and "Ada\n" are 6 + 4 = 10, all committed. In the paste of "1\n2" between x and y, "> x1\n" is
// 5, and "2y" stays open and unsent. In the word delete row the first Ctrl+Backspace takes "de"
// and stops at the commit, though "abcde" is a single word; the second finds nothing typed and
// beeps. The names become parts of test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, ConsoleEdits,
    testing::Values(
        EditCase{"TypedLineIsSentOnReturn",
                 "name? ",
                 {typed("Ada"), press(Qt::Key_Return)},
                 {{"output", "name? "}, {"input", "Ada\n"}},
                 10,
                 "Ada\n",
                 0},
        EditCase{"ReturnAloneSendsOneNewline",
                 "> ",
                 {press(Qt::Key_Return)},
                 {{"output", "> "}, {"input", "\n"}},
                 3,
                 "\n",
                 0},
        EditCase{"KeypadEnterSends",
                 "",
                 {typed("x"), press(Qt::Key_Enter, Qt::KeypadModifier)},
                 {{"input", "x\n"}},
                 2,
                 "x\n",
                 0},
        EditCase{"UnicodeIsSentAsUtf8",
                 "",
                 {press(Qt::Key_V, ctrl), press(Qt::Key_Return)},
                 {{"input", "é€\n"}},
                 3,
                 "\xC3\xA9\xE2\x82\xAC\n",
                 0,
                 "é€"},
        EditCase{"BackspaceAtTheCommitBeeps",
                 "ab",
                 {typed("x"), press(Qt::Key_Left), press(Qt::Key_Backspace)},
                 {{"output", "ab"}, {"input", "x"}},
                 2,
                 "",
                 1},
        EditCase{"BackspaceOneFurtherDeletesTheFirstTyped",
                 "ab",
                 {typed("xy"), press(Qt::Key_Left), press(Qt::Key_Backspace)},
                 {{"output", "ab"}, {"input", "y"}},
                 2,
                 "",
                 0},
        EditCase{"BackspaceOnASelectionFromOutputBeeps",
                 "ab",
                 {typed("xy"), press(Qt::Key_Home, shift), press(Qt::Key_Backspace)},
                 {{"output", "ab"}, {"input", "xy"}},
                 2,
                 "",
                 1},
        EditCase{"WordDeleteStopsAtTheCommit",
                 "abc",
                 {typed("de"), press(Qt::Key_Backspace, ctrl), press(Qt::Key_Backspace, ctrl)},
                 {{"output", "abc"}},
                 3,
                 "",
                 1},
        EditCase{"TypingInOldOutputLandsAtTheEnd",
                 "hello\n",
                 {press(Qt::Key_Home, ctrl), typed("z")},
                 {{"output", "hello\n"}, {"input", "z"}},
                 6,
                 "",
                 0},
        EditCase{"SelectedOutputIsNotReplaced",
                 "hello",
                 {press(Qt::Key_A, ctrl), typed("z")},
                 {{"output", "hello"}, {"input", "z"}},
                 5,
                 "",
                 0},
        EditCase{"ReturnInTheMiddleSendsBothParts",
                 "> ",
                 {typed("abcd"), press(Qt::Key_Left), press(Qt::Key_Left), press(Qt::Key_Return)},
                 {{"output", "> "}, {"input", "ab\ncd"}},
                 7,
                 "ab\ncd",
                 0},
        EditCase{"ForwardDeleteInOutputChangesNothing",
                 "abc",
                 {press(Qt::Key_Home, ctrl), press(Qt::Key_Delete)},
                 {{"output", "abc"}},
                 3,
                 "",
                 0},
        EditCase{"DeleteToEndOfLineInOutputChangesNothing",
                 "abc",
                 {typed("de"), press(Qt::Key_Home, ctrl), press(Qt::Key_K, ctrl)},
                 {{"output", "abc"}, {"input", "de"}},
                 3,
                 "",
                 0},
        EditCase{"CutOfOutputOnlyCopies",
                 "abc",
                 {press(Qt::Key_A, ctrl), press(Qt::Key_X, ctrl), press(Qt::Key_End, ctrl),
                  press(Qt::Key_V, ctrl)},
                 {{"output", "abc"}, {"input", "abc"}},
                 3,
                 "",
                 0},
        EditCase{"CutOfTypedText",
                 "> ",
                 {typed("abc"), press(Qt::Key_Left, shift), press(Qt::Key_Left, shift),
                  press(Qt::Key_X, ctrl), press(Qt::Key_Return)},
                 {{"output", "> "}, {"input", "a\n"}},
                 4,
                 "a\n",
                 0},
        EditCase{"PastedLinesAreSentAsTheyArriveWithNoLineMore",
                 "> ",
                 {press(Qt::Key_V, ctrl)},
                 {{"output", "> "}, {"input", "a\n\nb\n"}},
                 7,
                 "a\n\nb\n",
                 0,
                 "a\n\nb\n"},
        EditCase{"APasteKeepsWhatFollowsItsLastNewlineForTheLineBeingTyped",
                 "> ",
                 {typed("xy"), press(Qt::Key_Left), press(Qt::Key_V, ctrl)},
                 {{"output", "> "}, {"input", "x1\n2y"}},
                 5,
                 "x1\n",
                 0,
                 "1\n2"},
        EditCase{"PasteIntoOutputLandsAtTheEndInBlue",
                 "abc",
                 {press(Qt::Key_Home, ctrl), press(Qt::Key_V, ctrl), press(Qt::Key_Return)},
                 {{"output", "abc"}, {"input", "P q\n"}},
                 7,
                 "P q\n",
                 0,
                 "P q"},
        EditCase{
            "UndoRemovesOnlyTypedText",
            "abc",
            {typed("de"), press(Qt::Key_Z, ctrl), press(Qt::Key_Z, ctrl), press(Qt::Key_Z, ctrl)},
            {{"output", "abc"}},
            3,
            "",
            0},
        EditCase{"UndoAfterReturnChangesNothing",
                 "> ",
                 {typed("x"), press(Qt::Key_Return), press(Qt::Key_Z, ctrl)},
                 {{"output", "> "}, {"input", "x\n"}},
                 4,
                 "x\n",
                 0}),
    [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// Output and error text go in before the line being typed, which stays
// editable and is sent whole; also one whose insertion point was moved into
// it, and the part of a paste after its last newline (the line before it
// went when it was pasted).
TEST_F(Console, OutputArrivingWhileTypingGoesBeforeTheTypedText) {
    struct Row {
        const char* name;
        std::vector<Key> keys;
        std::string sent;
        // Inside a test body the plain name Run means testing::Test's own member function, so the
        // struct needs the leading colons.
        std::vector<::Run> runs;
    };
    // The prompt and "OUT\n" are both output and stand next to each other once the typed text has
    // moved behind them, so they form one run.
    const std::vector<::Run> outputThenLine = {{"output", "> OUT\n"}, {"error", "E\n"}};
    // Takes the runs by value, so outputThenLine stays unchanged and can serve two rows.
    auto then = [](std::vector<::Run> runs, const ::Run& last) {
        runs.push_back(last);
        return runs;
    };
    // In "moved" the insertion point stands before "ab" when the output comes, yet X is expected
    // after it: arriving output leaves the insertion point at the end of the typed line. In
    // "pasted" the line "p" was committed first, so the output goes after it and splits the input
    // into two runs.
    const Row rows[] = {
        {"typed", {typed("ab")}, "abX\n", then(outputThenLine, {"input", "abX\n"})},
        {"moved",
         {typed("ab"), press(Qt::Key_Left), press(Qt::Key_Left)},
         "abX\n",
         then(outputThenLine, {"input", "abX\n"})},
        {"pasted",
         {press(Qt::Key_V, ctrl)},
         "p\nqX\n",
         {{"output", "> "},
          {"input", "p\n"},
          {"output", "OUT\n"},
          {"error", "E\n"},
          {"input", "qX\n"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QGuiApplication::clipboard()->setText("p\nq");
        // The rows share one console. Emptying the text and committing the empty text starts each
        // row's committed length from 0, which the sum below relies on.
        view->setPlainText("");
        view->commit();
        output("> ");
        eventsFor(row.keys).simulate(view);
        output("OUT\n");
        errorOutput("E\n");
        QTest::keyClicks(view, "X");
        QTest::keyClick(view, Qt::Key_Return);
        // The 8 is "> ", "OUT\n" and "E\n", 2 + 4 + 2 characters. With "abX\n" the total is 12,
        // with "p\nqX\n" 13; after Return nothing is left uncommitted.
        EXPECT_EQ(transcript(), transcriptOf(int(8 + row.sent.size()), false, row.runs))
            << row.name;
        EXPECT_EQ(sent(), row.sent) << row.name;
    }
}

// Three undos take back only "c", typed after the output came. "ab" is older than the output and
// stays, because undoing past that point would have to cross the insertion of "OUT".
TEST_F(Console, UndoNeverReachesOutput) {
    QTest::keyClicks(view, "ab");
    output("OUT");
    QTest::keyClicks(view, "c");
    for (int i = 0; i < 3; ++i) QTest::keyClick(view, Qt::Key_Z, ctrl);
    EXPECT_EQ(view->toPlainText(), "OUTab");
    // Either key may be the one that redoes. Pressing both must bring "c" back exactly once, and
    // the committed length must still be that of "OUT".
    QTest::keyClick(view, Qt::Key_Z, ctrl | shift);
    QTest::keyClick(view, Qt::Key_Y, ctrl);
    EXPECT_EQ(view->toPlainText(), "OUTabc");
    EXPECT_EQ(view->committedLength(), 3);
}

// "more" arrives while "typed" is open, so it goes in before it: 4 + 11 + 4 = 19 characters are
// committed, and the five typed ones follow in their own colour.
TEST_F(Console, OutputErrorAndInputKeepTheirColours) {
    output("out\n");
    errorOutput("Error: bad\n");
    QTest::keyClicks(view, "typed");
    output("more");
    EXPECT_EQ(transcript(), transcriptOf(19, false,
                                         {{"output", "out\n"},
                                          {"error", "Error: bad\n"},
                                          {"output", "more"},
                                          {"input", "typed"}}));
    EXPECT_EQ(view->outputAttributes().foreground().color(), QColor(Qt::black));
    EXPECT_EQ(view->errorAttributes().foreground().color(), QColor(Qt::red));
    EXPECT_EQ(view->inputAttributes().foreground().color(), QColor(Qt::blue));
}

// The first two rows cut a character in the middle of its bytes, so the decoder has to keep the
// beginning until the next read. The byte FF occurs nowhere in UTF-8 and shows as U+FFFD, and a
// carriage return before a newline is dropped. The rows share one console, so each is compared
// with the end of the text.
TEST_F(Console, OutputIsDecodedAsUtf8AcrossReads) {
    struct Row {
        std::vector<std::string> writes;
        QString shown;
    };
    const Row rows[] = {
        {{"caf\xC3", "\xA9!"}, QString::fromUtf8("café!")},
        {{"\xE2\x82", "\xAC"}, QString::fromUtf8("€")},
        {{"a\xFFz"}, QString("a") + QChar(0xFFFD) + "z"},
        {{"crlf\r\nnext\r\n"}, QString("crlf\nnext\n")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown.toStdString());
        for (size_t i = 0; i + 1 < row.writes.size(); ++i) {
            EXPECT_EQ(write(out[1], row.writes[i].data(), row.writes[i].size()),
                      ssize_t(row.writes[i].size()));
            // Half a character shows nothing that could be waited for, so the test waits for the
            // pipe to be empty. Without this both parts could arrive in one read and the row would
            // not test the cut.
            EXPECT_TRUE(waitFor([&] { return bytesWaiting(out[0]) == 0; })) << "read apart";
        }
        showOutput(out[1], row.writes.back(), row.shown);
        EXPECT_TRUE(view->toPlainText().endsWith(row.shown)) << row.shown.toStdString();
    }
}

// Beyond the line limit the oldest paragraphs go; what stays keeps its
// colours, the typed line stays uncommitted, and the first line shown is a
// whole one.
TEST_F(Console, KeepsTheLastLinesWithTheirColours) {
    // All the numbered lines go in with one blocking write on the thread that also reads them, so
    // the pipe must hold them whole. fcntl returns the capacity really set, which the assertion
    // compares.
    ASSERT_GE(fcntl(out[1], F_SETPIPE_SZ, 1024 * 1024), 1024 * 1024);
    QTest::keyClicks(view, "typed");
    std::string lines;
    const int written = kConsoleLineLimit + 5000;
    for (int i = 0; i < written; ++i) lines += std::to_string(i) + "\n";
    showOutput(out[1], lines, QString("\n%1\n").arg(written - 1));
    errorOutput("E\n");
    output("last\n");
    QString text = view->toPlainText();
    // One more than the newlines, because the typed line at the end has none.
    qsizetype shown = text.count('\n') + 1;
    EXPECT_LE(shown, kConsoleLineLimit);
    // Old lines may be removed in batches, so the console may keep somewhat fewer lines than the
    // limit, but by less than 200.
    EXPECT_GT(shown, kConsoleLineLimit - 200);
    int first = text.section('\n', 0, 0).toInt();
    // Three of the lines shown, "E", "last" and "typed", carry no number. With 10 lines written
    // and 8 shown, 5 numbered ones remain, 5 to 9, and the first is 10 - (8 - 3) = 5. A first line
    // cut in the middle would give another number.
    EXPECT_EQ(first, written - (shown - 3)) << "first line " << first;
    EXPECT_TRUE(text.endsWith(QString("\n%1\nE\nlast\ntyped").arg(written - 1)));
    // All but the five characters of "typed" is committed, so removing old text has moved the
    // committed length along with it.
    EXPECT_EQ(view->committedLength(), text.size() - 5);
    std::string runs = transcript();
    const std::string lastRuns = "\\n\"\nerror \"E\\n\"\noutput \"last\\n\"\ninput \"typed\"\n";
    // Compares the end only, since the first run holds thousands of numbers. The min keeps the
    // start from going below zero when the transcript is shorter than expected, so the test then
    // fails with both texts.
    EXPECT_EQ(runs.substr(runs.size() - std::min(runs.size(), lastRuns.size())), lastRuns);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(sent(), "typed\n");
}

// A line longer than kConsoleLongLine shows in pieces of that many
// characters, each on a line of its own; a newline still ends the line.
TEST_F(Console, AVeryLongLineShowsInPieces) {
    const std::string piece(kConsoleLongLine, 'x');
    flood(piece + piece + "tail\nlast\n", "\nlast\n");
    QString text = view->toPlainText();
    std::vector<qsizetype> lengths;
    for (const QString& line : text.split('\n')) lengths.push_back(line.size());
    // Two full pieces, then "tail" and "last" with 4 characters each, and the empty line after the
    // final newline. The rest of the long line also starts on a new line.
    EXPECT_EQ(lengths, (std::vector<qsizetype>{kConsoleLongLine, kConsoleLongLine, 4, 4, 0}));
    EXPECT_EQ(text.count('x'), 2 * kConsoleLongLine);
    EXPECT_EQ(view->committedLength(), text.size());
}

// Long lines reach the character limit before the line limit: the oldest
// lines go, whole, and the last ones stay.
TEST_F(Console, KeepsAtMostTheCharacterLimit) {
    // Pads the number on the left with dots to 999 characters, so a line with its newline is
    // exactly 1000 and its number can be read from its end.
    auto line = [](int i) { return QString("%1\n").arg(i, 999, 10, QChar('.')).toStdString(); };
    // About 500 lines more than the limit has room for, some 500,000 characters too many, so that
    // old lines have to go.
    const int written = kConsoleCharLimit / 1000 + 500;
    std::string lines;
    for (int i = 0; i < written; ++i) lines += line(i);
    flood(lines, QString::fromStdString(line(written - 1)));
    QString text = view->toPlainText();
    // Removing whole lines leaves the text somewhat under the limit; less than two of the longest
    // lines' worth may be missing.
    EXPECT_GT(text.size(), kConsoleCharLimit - 2 * kConsoleLongLine);
    qsizetype shown = text.count('\n');
    // The lines kept are the last ones, so the first of them has the number written - shown.
    // Comparing the whole line shows that it was not cut.
    EXPECT_TRUE(text.startsWith(QString::fromStdString(line(int(written - shown)))))
        << text.left(40).toStdString();
}

// Qt marks the breaks in a selection's text with U+2029, whereas other programs expect newlines on
// the clipboard. The 300 lines are 2590 bytes and fit in the pipe with one write.
TEST_F(Console, CopiedOutputHasItsNewlines) {
    std::string lines;
    for (int i = 0; i < 300; ++i) lines += "line " + std::to_string(i) + "\n";
    output(lines);
    QTest::keyClick(view, Qt::Key_A, ctrl);
    QTest::keyClick(view, Qt::Key_C, ctrl);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), lines);
}

// A console alone is centred again for its new size, 100 pixels below the
// top of its screen.
TEST_F(Console, FontChangeKeepsColoursAndCentresTheConsoleAgain) {
    output("out ");
    errorOutput("err ");
    QTest::keyClicks(view, "in");
    view->window()->show();
    ASSERT_TRUE(waitFor([&] { return view->window()->isVisible(); }));
    // The expected corner is worked out for the new size before the change. It is compared with
    // the text area's own top left corner, not with that of the window's frame, so the title bar
    // does not count.
    QPoint corner = consoleCornerOn(view->screen()->availableGeometry(), QSize(500, 200));
    std::string before = transcript();
    view->setConsoleProps(24, 500, 200);
    // The result is not checked here, because the comparison of the sizes below fails with both
    // values if the wait runs out.
    waitFor([&] { return view->size() == QSize(500, 200); });
    EXPECT_EQ(transcript(), before);
    EXPECT_EQ(view->font().pointSize(), 24);
    EXPECT_EQ(view->size(), QSize(500, 200));
    EXPECT_EQ(view->mapToGlobal(QPoint(0, 0)), corner);
}

// The tests' font configuration makes "monospace" a family whose
// characters differ in width; the console asks for its own family instead.
TEST_F(Console, FontIsDejaVuSansMonoWhateverMonospaceResolvesTo) {
    QFontInfo system(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The premise of the test: if the system's fixed font really were of fixed pitch, a console
    // that simply took it over could pass as well.
    ASSERT_FALSE(system.fixedPitch()) << system.family().toStdString();
    // Size 0 stands for the font the console starts with, which must have the system font's point
    // size; 24 checks that a change of size keeps the family.
    for (int size : {0, 24}) {
        if (size > 0) view->setConsoleProps(size, 500, 200);
        QFontInfo console(view->font());
        EXPECT_EQ(console.family().toStdString(), "DejaVu Sans Mono") << size;
        EXPECT_TRUE(console.fixedPitch()) << size;
        EXPECT_EQ(console.pointSize(), size > 0 ? size : system.pointSize());
    }
}

// The window has to be visible by the time the text is in the view: output() waits for the text,
// and visibility is then checked without another wait.
TEST_F(Console, WindowStartsHiddenAt750By300AndShowsWithOutput) {
    QWidget* window = view->window();
    EXPECT_EQ(window->windowTitle(), "Console Window");
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    output("x");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(view->size(), QSize(kConsoleWidth, kConsoleHeight));
}

// Gives a rectangle as text, so that a failed comparison can be read: x 10, y 20, width 400 and
// height 250 become "400x250 at (10, 20)".
std::string text(QRect rect) {
    return std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + " at (" +
           std::to_string(rect.x()) + ", " + std::to_string(rect.y()) + ")";
}

// The console window with the menu bar that the application gives it.
QWidget* withMenus(ConsoleTextView* view) {
    // The global names the console only while the menus are made. A test that needs it later has
    // to set it again; TearDown clears it.
    gConsoleView = view;
    CreateMenus();
    gConsoleView = nullptr;
    return view->window();
}

// The menus' titles and items, one line per item: menu, item and its keys;
// a separator has no title.
std::string menuItems(QWidget* window) {
    // The window must be a QMainWindow, since the cast does not check it, and each entry of its
    // menu bar must be a menu.
    std::string result;
    for (QAction* menu : static_cast<QMainWindow*>(window)->menuBar()->actions()) {
        for (QAction* item : menu->menu()->actions()) {
            result += menu->text().toStdString() + " | " + item->text().toStdString() + " | " +
                      item->shortcut().toString().toStdString() + "\n";
        }
    }
    return result;
}

// Finds the first item with exactly this title, trailing spaces included, so "Cut " is found and
// "Cut" is not. The result is null when there is none.
QAction* menuItem(QWidget* window, const QString& title) {
    for (QAction* menu : static_cast<QMainWindow*>(window)->menuBar()->actions()) {
        for (QAction* item : menu->menu()->actions()) {
            if (item->text() == title) return item;
        }
    }
    return nullptr;
}

// One comparison covers titles, order, separators and keys. The trailing spaces in some titles are
// part of what is compared.
TEST_F(Console, MenusHaveTheirTitlesAndKeys) {
    EXPECT_EQ(menuItems(withMenus(view)),
              "Tarsel Project | About Tarsel Project | \n"
              "Tarsel Project |  | \n"
              "Tarsel Project | Hide  | Ctrl+H\n"
              "Tarsel Project |  | \n"
              "Tarsel Project | Quit  | Ctrl+Q\n"
              "Edit | Cut  | Ctrl+X\n"
              "Edit | Copy | Ctrl+C\n"
              "Edit | Paste | Ctrl+V\n"
              "Edit | Select All | Ctrl+A\n");
}

TEST_F(Console, EditMenuKeepsOutputAndPastesAtTheEnd) {
    QWidget* window = withMenus(view);
    output("abc");
    QTest::keyClicks(view, "d");
    // Select All takes in the output, so Cut copies "abcd" and removes nothing. Paste then adds
    // "abcd" after the typed "d", which makes "dabcd", and the last two items put the whole text,
    // "abcdabcd", on the clipboard.
    for (const char* title : {"Select All", "Cut ", "Paste", "Select All", "Copy"}) {
        QAction* item = menuItem(window, title);
        ASSERT_NE(item, nullptr) << title;
        item->trigger();
    }
    EXPECT_EQ(transcript(), transcriptOf(3, false, {{"output", "abc"}, {"input", "dabcd"}}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "abcdabcd");
}

// The text area is centred 100 pixels below the top of the screen, also
// when its size changes before the window first shows.
TEST_F(Console, TextAreaShowsCentred100PixelsBelowTheTopOfTheScreen) {
    struct Row {
        QSize resizedTo;  // empty: not resized
        QSize shown;
    };
    const Row rows[] = {
        {QSize(), QSize(kConsoleWidth, kConsoleHeight)},
        {QSize(500, 200), QSize(500, 200)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "resized to " << row.resizedTo.width() << "x" << row.resizedTo.height());
        // Each row needs a window that has not been shown yet, so it makes its own rather than
        // using the fixture's view. This console has no pipes, which is why the text goes in
        // through appendString().
        ConsoleTextView* console = ConsoleTextView::createConsoleInWindow();
        QWidget* window = withMenus(console);
        if (!row.resizedTo.isEmpty()) {
            console->setConsoleProps(12, row.resizedTo.width(), row.resizedTo.height());
        }
        QRect screen = window->screen()->geometry();
        console->appendString("x", console->outputAttributes());
        // An EXPECT instead of an ASSERT, so that a failing row still reaches the delete and the
        // next row runs.
        EXPECT_TRUE(waitFor([&] { return window->isVisible(); }));
        EXPECT_EQ(text(QRect(console->mapToGlobal(QPoint(0, 0)), console->size())),
                  text(QRect(consoleCornerOn(screen, row.shown), row.shown)));
        delete window;
    }
}

// The frame that CocoaConsoleResize gives, in screen coordinates with y
// upwards, stays when the window first shows later.
TEST_F(Console, WindowResizedBeforeItShowsKeepsThatFrame) {
    QWidget* window = withMenus(view);
    int screenHeight = window->screen()->geometry().height();
    // CocoaConsoleResize takes only numbers, so the global has to name the console again after
    // withMenus() has cleared it.
    gConsoleView = view;
    CocoaConsoleResize(10, 100, 400, 250);
    ASSERT_TRUE(waitFor([&] { return window->frameGeometry().width() == 400; }));
    output("x");
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }));
    // The y of 100 is the distance from the screen's bottom to the frame's lower edge, while Qt
    // counts the top edge from above: on a screen 800 high that is 800 - 100 - 250 = 450.
    EXPECT_EQ(text(window->frameGeometry()), text(QRect(10, screenHeight - 100 - 250, 400, 250)));
}

// The window's close is a request: it raises the signal once and leaves the window on the screen,
// and whoever receives the signal decides what happens.
TEST_F(Console, ClosingTheWindowAsksToTerminate) {
    output("x");
    view->window()->close();
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(view->window()->isVisible());
}

TEST_F(Console, CompletionShowsTheLastOutputAndReturnThenTerminates) {
    const std::string last = "\n\n[Program finished -- Hit RETURN to exit] ";
    // Written without waiting, so the bytes are still in the pipe when the next line runs. No
    // events are processed in between, so studentProgramCompleted() itself has to read the rest
    // for the text to show.
    ASSERT_EQ(write(out[1], last.data(), last.size()), ssize_t(last.size()));
    view->studentProgramCompleted();
    EXPECT_TRUE(view->toPlainText().endsWith(QString::fromStdString(last)));
    EXPECT_TRUE(view->isCompleted());
    // Editing still works after the end: "xy" less one character leaves "x". Only Return asks to
    // terminate, and the line is shown but not sent, as no program is left to read it.
    QTest::keyClicks(view, "xy");
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(terminations, 0);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(view->toPlainText().endsWith("x\n"));
    EXPECT_EQ(sent(), "");
}

TEST_F(Console, DropOntoOutputLandsAtTheEnd) {
    output("abc");
    QMimeData data;
    data.setText("D");
    // The middle of the cursor's place at the start of the document, a point inside the output,
    // where dropped text must not go in.
    QPoint start = view->cursorRect(QTextCursor(view->document())).center();
    QDropEvent drop(start, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enter(start, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // The enter event comes first, as in a real drag, where a widget accepts the data before it
    // gets the drop.
    QCoreApplication::sendEvent(view->viewport(), &enter);
    QCoreApplication::sendEvent(view->viewport(), &drop);
    EXPECT_EQ(transcript(), transcriptOf(3, false, {{"output", "abc"}, {"input", "D"}}));
}

// Input methods deliver text in their own events, without key presses, so the rules have to hold
// there too. The insertion point is at the start of the output when "é" arrives, and the text must
// still go to the end.
TEST_F(Console, InputMethodTextLandsAtTheEndAndCannotReplaceOutput) {
    output("abc");
    QTest::keyClicks(view, "d");
    QTest::keyClick(view, Qt::Key_Home, ctrl);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("é"));
    QCoreApplication::sendEvent(view, &commit);
    QInputMethodEvent replacing;
    // Asks to replace the four characters before the insertion point. In "abcdé" these are "bcdé",
    // which reach into the output, so nothing is replaced and "Z" is added at the end.
    replacing.setCommitString("Z", -4, 4);
    QCoreApplication::sendEvent(view, &replacing);
    EXPECT_EQ(transcript(), transcriptOf(3, false, {{"output", "abc"}, {"input", "déZ"}}));
}

TEST_F(Console, LongInputIsSentWithoutBlockingTheWindow) {
    // More than a Linux pipe holds by default, 65536 bytes. Nobody reads until Return has been
    // handled, so a console that wrote the line in one blocking write would hang inside keyClick.
    std::string line(300000, 'k');
    QGuiApplication::clipboard()->setText(QString::fromStdString(line));
    QTest::keyClick(view, Qt::Key_V, ctrl);
    QTest::keyClick(view, Qt::Key_Return);
    std::string received;
    // Each pass of the wait drains the pipe through sent() and so makes room for the view to write
    // the next part. The 1 is the newline.
    waitFor([&] {
        received += sent();
        return received.size() >= line.size() + 1;
    });
    EXPECT_EQ(received, line + "\n");
}

TEST_F(Console, CtrlDOnAnEmptyLineGivesOneEndOfInput) {
    struct Row {
        const char* name;
        std::vector<Key> keys;
        std::string sent;
        int ends;
        bool completed = false;
    };
    // Ctrl+D counts only on an empty line of a running program; after "ab" it neither sends the
    // text nor gives an end. The completed row has to stay last, because nothing in the loop makes
    // the console run again.
    const Row rows[] = {
        {"empty line", {press(Qt::Key_D, ctrl)}, "", 1},
        {"twice", {press(Qt::Key_D, ctrl), press(Qt::Key_D, ctrl)}, "", 2},
        {"after typed text", {typed("ab"), press(Qt::Key_D, ctrl)}, "", 0},
        {"after a line", {typed("ab"), press(Qt::Key_Return), press(Qt::Key_D, ctrl)}, "ab\n", 1},
        {"after the program finished", {press(Qt::Key_D, ctrl)}, "", 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.completed) view->studentProgramCompleted();
        eventsFor(row.keys).simulate(view);
        EXPECT_EQ(sent(), row.sent) << row.name;
        EXPECT_EQ(endsGiven(), row.ends) << row.name;
        // Removes what the row left, such as the unsent "ab", so the next row starts on an empty
        // line.
        view->setPlainText("");
        view->commit();
    }
}

TEST_F(Console, CtrlDAfterALongLineWaitsUntilTheLineIsWritten) {
    std::string line(300000, 'k');
    QGuiApplication::clipboard()->setText(QString::fromStdString(line));
    QTest::keyClick(view, Qt::Key_V, ctrl);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_D, ctrl);
    // Nothing has been read so far, so part of the line still waits for room in the pipe. An end
    // given now could reach the program before the rest of its line.
    EXPECT_EQ(endsGiven(), 0);
    std::string received;
    waitFor([&] {
        received += sent();
        return received.size() >= line.size() + 1;
    });
    EXPECT_EQ(received.size(), line.size() + 1);
    // Once the line is through, the end that was held back comes, and it comes once.
    EXPECT_EQ(endsGiven(), 1);
}

TEST_F(Console, AReadAfterCtrlDGetsTheEndOfInput) {
    int readEnd = in[0];
    // Back to a blocking descriptor, as a program's standard input is: a read that missed the end
    // of input would wait instead of failing at once.
    fcntl(readEnd, F_SETFL, 0);
    QTest::keyClick(view, Qt::Key_D, ctrl);
    // The -1 means that the read has not returned yet. The variable is atomic because the test
    // looks at it while the reader thread may be setting it.
    std::atomic<int> n = -1;
    std::thread reader([&] {
        char buffer[16];
        n = patched_read(&readEnd, buffer, sizeof buffer);
    });
    bool returned = waitFor([&] { return n >= 0; });
    if (!returned) {
        // Gets a reader that is still waiting out of its read, so that join() returns and the test
        // fails instead of hanging.
        EXPECT_EQ(write(in[1], "\n", 1), 1);
    }
    reader.join();
    EXPECT_TRUE(returned);
    // Zero bytes is how read reports the end of input.
    EXPECT_EQ(n, 0);
}

// patched_read gives a program everything sent before it asked, in order,
// however much it is.
class EarlyInput : public Console {
protected:
    // Pastes and sends a line, then reads once on this same thread with no wait in between. That
    // one call has to return the line whole, so the text and its newline must fit in the 4096
    // bytes. A failed read gives an empty string, which equals no expected line.
    std::string readAfterEarlyInput(const std::string& early) {
        int readEnd = in[0];
        fcntl(readEnd, F_SETFL, 0);
        QGuiApplication::clipboard()->setText(QString::fromStdString(early));
        QTest::keyClick(view, Qt::Key_V, ctrl);
        QTest::keyClick(view, Qt::Key_Return);
        std::string got(4096, '\0');
        int n = patched_read(&readEnd, got.data(), int(got.size()));
        return n < 0 ? std::string() : got.substr(0, size_t(n));
    }
};

TEST_F(EarlyInput, EverythingSentBeforeTheReadIsReadFirst) {
    // Both lengths go through the same console, so the first read must leave nothing behind or the
    // second result would start with it.
    for (const std::string& early : {std::string("early"), std::string(1500, 'e')}) {
        EXPECT_EQ(readAfterEarlyInput(early), early + "\n") << early.size() << " bytes";
    }
}

// An empty handler is not the same as SIG_IGN: an ignored signal would leave a blocked write
// alone, while a handled one can make it return with only part of its bytes written.
void ignoreSignal(int) {}

// The user program's thread ignores interrupts; those arriving while a
// write to standard error waits for room in the pipe lose none of its bytes.
TEST(ErrorWrite, WritesEverythingAlsoWhenInterrupted) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    auto previous = std::signal(SIGINT, ignoreSignal);
    // 1048576 bytes, far more than a pipe holds by default, so the writer has to wait for room
    // many times. The repeating alphabet makes pieces that are lost or out of order show up in the
    // comparison.
    std::string text(1 << 20, ' ');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
    std::atomic<bool> done = false;
    // Needs no atomic: the writer sets it, and the test reads it only after join().
    int result = 0;
    std::thread writer([&] {
        result = patched_errwrite(&ends[1], text.data(), int(text.size()));
        done = true;
    });
    std::string got;
    char chunk[4096];
    while (got.size() < text.size()) {
        // Goes to the writer's thread and not to the process, before each read. A read takes at
        // most 4096 bytes, so there are at least 256 signals. The thread is not joined yet, so its
        // handle is still valid.
        pthread_kill(writer.native_handle(), SIGINT);
        ssize_t n = read(ends[0], chunk, sizeof chunk);
        if (n <= 0) break;
        got.append(chunk, size_t(n));
    }
    writer.join();
    // Put back only after the writer has ended, because the default action of SIGINT would end the
    // whole test process.
    std::signal(SIGINT, previous);
    EXPECT_TRUE(done);
    EXPECT_EQ(result, int(text.size()));
    // Compared inside EXPECT_TRUE so that a failure prints the number of bytes and not two texts
    // of a megabyte each.
    EXPECT_TRUE(got == text) << got.size() << " bytes arrived";
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
