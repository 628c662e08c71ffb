/*
 * ConsoleTextView.cpp - the console's text view (see ConsoleTextView.h).
 *
 * The output cycle, from the program's pipes to the committed text, all on
 * the main thread:
 *
 * 1. Read: a notifier on each of the output and error pipes calls
 *    readAvailable, which reads chunks of kReadChunk bytes until a short
 *    read (the pipe is empty for now) or until kPendingLimit characters wait.
 * 2. Runs: each chunk is decoded as UTF-8 (the decoder keeps a character
 *    split between reads) straight into the last pending run when that run
 *    is of the same stream and shorter than kRunChars, else into a new run;
 *    pendingChars counts what waits, and textArrived tells the transcript.
 * 3. Scheduled flush: reading arms flushTimer, so that output shows at most
 *    once every kFlushIntervalMs and at once after a pause; never while old
 *    lines are due to be dropped.
 * 4. Flush: flushPending inserts about kFlushChars of the pending runs at the
 *    committed length, before the input being typed, in each stream's
 *    colour, joining lines into paragraphs of about kParagraphChars and
 *    cutting lines at kConsoleLongLine; then it arms the timer for the rest.
 * 5. Committed length: finishAppend moves _committedLen to the end of what was
 *    inserted; the text before it is frozen, the input after it stays
 *    editable, and the undo history is cleared.
 * 6. Dropping the oldest lines: when the committed text holds more than
 *    kConsoleLineLimit lines or kConsoleCharLimit characters,
 *    setCommittedLength stops the flush timer and arms dropTimer;
 *    dropOldestLines removes whole paragraphs from the top in a turn of the
 *    event loop of its own, then schedules the flush again.
 * 7. Back-pressure: while kPendingLimit characters wait, readAvailable turns
 *    the pipe's notifier off, so a fast writer waits on the full pipe instead
 *    of filling memory; every flush turns the open pipes' notifiers on again.
 *
 * drainPipes runs the cycle to its end at once (the program has finished),
 * and readRemainingOutput only reads, for the transcript at the end of the
 * application.
 */
#include "ConsoleTextView.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QScreen>
#include <QSocketNotifier>
#include <QTextBlock>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "transcript.h"
#include "windowfocus.h"
#include "windowplacement.h"

namespace {

// Output is shown at most once per interval, so that a flood of small writes
// costs one append per interval instead of one per write, while output that
// comes after a pause shows at once.
constexpr int kFlushIntervalMs = 15;
// About this many characters (at most one run more) are appended per turn
// of the event loop (a long line is laid out anew at each append, so fewer
// appends of it are cheaper), and reading stops while this many wait, so
// that the window stays responsive and a fast writer is held back by the
// pipe instead of by memory.
constexpr qsizetype kFlushChars = 1024 * 1024;
constexpr qsizetype kPendingLimit = 4 * 1024 * 1024;
constexpr size_t kReadChunk = 64 * 1024;
// Small reads of one stream are gathered into runs of about this many
// characters, so that a flush inserts few runs and none of them is large.
constexpr qsizetype kRunChars = 64 * 1024;
// Output lines are gathered into paragraphs of about this many characters,
// joined by line separators, which show and copy as line breaks: the text
// document's cost is per paragraph, while laying out a paragraph costs per
// character, so this keeps both small.
constexpr int kParagraphChars = 4096;

// Window sides stay within what X11's 16-bit geometry can carry.
constexpr int kLargestSide = 32000;

// The console's top-level window: no close button; a close request (from
// the window manager) asks the application to terminate instead. Showing it
// leaves the keyboard where it is (with a graphics window, say); it takes
// the keyboard only when asked to (bringToFrontAsKeyWindow).
class ConsoleWindow : public QMainWindow {
public:
    explicit ConsoleWindow(ConsoleTextView* view) : view(view) {
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowTitle("Console Window");
        setCentralWidget(view);
    }

    // Gives the text view `size`, as much of it as the usable area of the
    // window's screen holds (the text keeps its size; fewer rows show). A
    // console that no graphics window has placed is centred as it was made;
    // one placed keeps its top-left corner, moved as far as the screen needs.
    void setContentSize(QSize size) {
        size = size.boundedTo(QSize(kLargestSide, kLargestSide));
        contentAsked = size;
        makeRoomForMenuBar();
        frameAsked.reset();
        QRect client(geometry().topLeft(), QSize(size.width(), size.height() + menuHeightCounted));
        // Until it first shows, the window counts as on the screen at its
        // (still unset) position; it is made for the primary screen.
        QScreen* on = shownBefore ? screen() : QGuiApplication::primaryScreen();
        QRect available = on->availableGeometry();
        if (!placed)
            client.moveTopLeft(consoleCornerOn(available, size) - QPoint(0, menuHeightCounted));
        QMargins frame = marginsKnown();
        marginsFitted = frame;
        setGeometry(frameWithin(available, client + frame) - frame);
    }

    // Places the window at `frame` (title bar included, in screen
    // coordinates) from now on.
    void setPlacedFrame(QRect frame) {
        placed = true;
        frameAsked = frame;
        setFrame(frame);
    }

private:
    // The window's frame, title bar included, in screen coordinates; set
    // again when the window first shows, and once the window manager has
    // framed it, when the frame's size is known.
    void setFrame(QRect frame) {
        marginsFitted = marginsKnown();
        QSize frameExtra = frameGeometry().size() - size();
        move(frame.topLeft());
        resize(std::max(frame.width() - frameExtra.width(), 0),
               std::max(frame.height() - frameExtra.height(), 0));
        menuHeightCounted = menuHeight();
    }

    // The window manager's frame round the window as far as the toolkit
    // knows it: none until the window manager has framed the window.
    QMargins marginsKnown() const {
        return QMargins(geometry().left() - frameGeometry().left(),
                        geometry().top() - frameGeometry().top(),
                        frameGeometry().right() - geometry().right(),
                        frameGeometry().bottom() - geometry().bottom());
    }

    // The window manager frames the window as it maps it, and only then
    // says how thick the frame is: when the window shows with margins that
    // differ from those it was fitted with, the last frame or size asked for
    // is given again, now with the whole frame on the screen.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed() &&
            marginsKnown() != marginsFitted) {
            if (frameAsked) {
                setFrame(*frameAsked);
            } else {
                setContentSize(contentAsked);
            }
        }
        return false;
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        emit view->terminateRequested();
    }
    void showEvent(QShowEvent* event) override {
        if (!shownBefore) {
            makeRoomForMenuBar();
            if (frameAsked) setFrame(*frameAsked);
            windowHandle()->installEventFilter(this);
        }
        shownBefore = true;
        QMainWindow::showEvent(event);
    }

private:
    // The menu bar gets its items after the window is made: a bar taller
    // than the one counted goes above the text view, which keeps its place
    // and size.
    void makeRoomForMenuBar() {
        int grown = menuHeight() - menuHeightCounted;
        menuHeightCounted += grown;
        if (grown != 0) setGeometry(geometry().adjusted(0, -grown, 0, 0));
    }

    int menuHeight() const {
        return menuWidget() != nullptr ? menuWidget()->sizeHint().height() : 0;
    }

    ConsoleTextView* view;
    int menuHeightCounted = 0;
    // What was asked for last: a frame (frameAsked), else a content size.
    std::optional<QRect> frameAsked;
    QSize contentAsked;
    // The frame's margins when the window was last fitted on the screen.
    QMargins marginsFitted;
    bool shownBefore = false;
    // Whether a graphics window (or the program) has placed the console.
    bool placed = false;
};

QTextCharFormat colourSet(Qt::GlobalColor colour) {
    QTextCharFormat format;
    format.setForeground(QColor(colour));
    return format;
}

// The console's monospace family, which the set-up installs; the system's
// "monospace" is not always a font that keeps every character one width.
const char* const kConsoleFamily = "DejaVu Sans Mono";

// DejaVu Sans Mono, or the system's fixed-pitch font where it is missing, at
// the system fixed font's size unless size is positive; smoothed without
// colour fringes so that each run of text shows in its own colour only, and
// laid out without shaping where the script needs none, which makes very
// long lines much cheaper.
QFont fixedPitchFont(int size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontDatabase::hasFamily(kConsoleFamily)) {
        int systemSize = font.pointSize();
        font = QFont(kConsoleFamily, systemSize);
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    }
    if (size > 0) font.setPointSize(size);
    font.setStyleStrategy(
        QFont::StyleStrategy(QFont::NoSubpixelAntialias | QFont::PreferNoShaping));
    return font;
}

void setNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// True for the characters that begin a new line in the view: the text
// document makes a paragraph of a newline or a lone carriage return.
bool isLineBreak(QChar ch) {
    return ch == u'\n' || ch == u'\r' || ch == QChar::LineSeparator ||
           ch == QChar::ParagraphSeparator;
}

// Turns the text's newlines into line separators, in place, except where the
// paragraph, which holds paragraphLength characters so far, has grown long.
// A carriage return before a newline goes, as the text document would drop
// it. Where a paragraph reaches kConsoleLongLine without a newline, its
// position goes into `cuts`: a new paragraph starts there. Returns the line
// breaks that the text then holds, cuts included.
qsizetype joinLines(QString& text, int& paragraphLength, std::vector<qsizetype>& cuts) {
    QChar* begin = text.data();
    QChar* out = begin;
    const QChar* in = begin;
    const QChar* end = in + text.size();
    qsizetype breaks = 0;
    for (; in != end; ++in) {
        QChar ch = *in;
        if (ch == u'\r' && in + 1 != end && in[1] == u'\n') continue;
        if (ch == u'\n' && paragraphLength >= kParagraphChars) {
            paragraphLength = 0;
        } else {
            if (paragraphLength >= kConsoleLongLine) {
                cuts.push_back(out - begin);
                paragraphLength = 0;
                ++breaks;
            }
            if (ch == u'\n') ch = QChar::LineSeparator;
            ++paragraphLength;
        }
        breaks += isLineBreak(ch);
        *out++ = ch;
    }
    text.truncate(out - begin);
    return breaks;
}

// Inserts text at the cursor, starting a new paragraph at each of the cuts.
void insertCut(QTextCursor& at, const QString& text, const std::vector<qsizetype>& cuts,
               const QTextCharFormat& format) {
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        at.insertText(text.mid(from, cut - from), format);
        at.insertText(QString(QChar::ParagraphSeparator), format);
        from = cut;
    }
    at.insertText(from == 0 ? text : text.mid(from), format);
}

// The characters of text that begin a new line in the view.
qsizetype lineBreaksIn(const QString& text) {
    return std::count_if(text.begin(), text.end(), isLineBreak);
}

// True for keys that change the text when the editor handles them.
bool changesText(QKeyEvent* event) {
    for (QKeySequence::StandardKey key :
         {QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Delete,
          QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine,
          QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator}) {
        if (event->matches(key)) return true;
    }
    switch (event->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Tab:
            return true;
        default:
            break;
    }
    // Like the editor, take no text from Ctrl or Ctrl+Shift combinations,
    // which some systems report with their letter as text.
    Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier ||
        modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        return false;
    }
    QString text = event->text();
    return !text.isEmpty() && (text.at(0).isPrint() || text.at(0) == u'\t');
}

QString runKind(const QTextCharFormat& format) {
    QColor colour = format.foreground().color();
    if (colour == QColor(Qt::blue)) return "input";
    if (colour == QColor(Qt::red)) return "error";
    return "output";
}

QString runLine(const QString& kind, const QString& text) {
    return QString::fromStdString(transcriptLine(kind.toStdString(), text.toStdString()));
}

}  // namespace

ConsoleTextView* ConsoleTextView::createConsoleInWindow() {
    auto* view = new ConsoleTextView;
    auto* window = new ConsoleWindow(view);
    window->setContentSize(getContentSize(0, kConsoleWidth, kConsoleHeight).toSize());
    return view;
}

QSizeF ConsoleTextView::getContentSize(int, int width, int height) { return QSizeF(width, height); }

ConsoleTextView::ConsoleTextView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(false);
    setUndoRedoEnabled(true);
    setWordWrapMode(QTextOption::WrapAnywhere);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
    setFont(fixedPitchFont(0));
    flushTimer.setSingleShot(true);
    sinceFlush.start();
    connect(&flushTimer, &QTimer::timeout, this, &ConsoleTextView::flushPending);
    dropTimer.setSingleShot(true);
    connect(&dropTimer, &QTimer::timeout, this, &ConsoleTextView::dropOldestLines);
}

ConsoleTextView::~ConsoleTextView() = default;

void ConsoleTextView::setFont(const QFont& font) {
    QPlainTextEdit::setFont(font);
    _inAttr = colourSet(Qt::blue);
    _outAttr = colourSet(Qt::black);
    _errAttr = colourSet(Qt::red);
}

void ConsoleTextView::setConsoleProps(int size, int width, int height) {
    setFont(fixedPitchFont(size));
    QSize content = getContentSize(size, std::max(width, 0), std::max(height, 0)).toSize();
    if (auto* consoleWindow = dynamic_cast<ConsoleWindow*>(window())) {
        consoleWindow->setContentSize(content);
    } else {
        resize(content);
    }
}

void ConsoleTextView::setWindowFrame(QRect frame) {
    if (auto* consoleWindow = dynamic_cast<ConsoleWindow*>(window())) {
        consoleWindow->setPlacedFrame(frame);
    } else {
        window()->setGeometry(frame);
    }
    window()->update();
}

void ConsoleTextView::setInput(int in, int out, int err) {
    _in = in;
    _out.fd = out;
    _err.fd = err;
    for (int fd : {in, out, err}) setNonBlocking(fd);
    inputNotifier = new QSocketNotifier(in, QSocketNotifier::Write, this);
    inputNotifier->setEnabled(false);
    connect(inputNotifier, &QSocketNotifier::activated, this, &ConsoleTextView::writeInput);
    registerForNotifications();
}

void ConsoleTextView::setEndOfInput(int eventFd) { endOfInput = eventFd; }

void ConsoleTextView::registerForNotifications() {
    _err.open = _out.open = true;
    _err.notifier = new QSocketNotifier(_err.fd, QSocketNotifier::Read, this);
    connect(_err.notifier, &QSocketNotifier::activated, this, &ConsoleTextView::gotDataOnErr);
    _out.notifier = new QSocketNotifier(_out.fd, QSocketNotifier::Read, this);
    connect(_out.notifier, &QSocketNotifier::activated, this, &ConsoleTextView::gotDataOnOut);
}

void ConsoleTextView::gotDataOnOut() { readAvailable(_out, Stream::Output); }

void ConsoleTextView::gotDataOnErr() { readAvailable(_err, Stream::Error); }

// Reads once from the pipe into readBuffer and returns the bytes read; 0
// when the pipe is empty for now or has closed.
qsizetype ConsoleTextView::readOnce(Reader& reader) {
    if (readBuffer.size() != qsizetype(kReadChunk)) readBuffer.resize(kReadChunk);
    while (reader.open) {
        ssize_t n = read(reader.fd, readBuffer.data(), kReadChunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        if (n <= 0) {
            reader.open = false;
            reader.notifier->setEnabled(false);
            break;
        }
        return n;
    }
    return 0;
}

// The pending run that output of `stream` joins: the last one while it is of
// that stream and short, else a new one with room for a few reads.
ConsoleTextView::PendingRun& ConsoleTextView::runFor(Stream stream) {
    if (pending.empty() || pending.back().stream != stream ||
        pending.back().text.size() >= kRunChars) {
        pending.push_back({stream, QString()});
        pending.back().text.reserve(kRunChars + qsizetype(kReadChunk));
    }
    return pending.back();
}

// Decodes the `bytes` in readBuffer as UTF-8, with the state kept between
// reads, into the pending output, and tells textArrived.
void ConsoleTextView::queueRead(Reader& reader, Stream stream, qsizetype bytes) {
    inHandIsError = stream == Stream::Error;
    inHand = bytes;
    QString& text = runFor(stream).text;
    qsizetype before = text.size();
    text.resize(before + reader.decoder.requiredSpace(bytes));
    QChar* end = reader.decoder.appendToBuffer(text.data() + before,
                                               QByteArrayView(readBuffer.constData(), bytes));
    text.truncate(end - text.constData());
    pendingChars += text.size() - before;
    if (isSignalConnected(QMetaMethod::fromSignal(&ConsoleTextView::textArrived))) {
        emit textArrived(stream == Stream::Output ? "output" : "error", text.mid(before));
    }
    noteTakenIn(text, before);
    inHand = 0;
}

size_t ConsoleTextView::bytesInHand(const char** bytes, bool* error) const {
    *bytes = readBuffer.constData();
    *error = inHandIsError;
    return size_t(inHand.load());
}

// Reads what the pipe holds now and queues it for the next flush; a short
// read means the pipe is empty for now. True when it stopped because enough
// output is waiting, with more perhaps left in the pipe.
bool ConsoleTextView::readAvailable(Reader& reader, Stream stream) {
    while (pendingChars < kPendingLimit) {
        qsizetype bytes = readOnce(reader);
        if (bytes > 0) queueRead(reader, stream, bytes);
        if (bytes < qsizetype(kReadChunk)) break;
    }
    bool full = pendingChars >= kPendingLimit;
    if (full) reader.notifier->setEnabled(false);
    scheduleFlush(kFlushIntervalMs - sinceFlush.elapsed());
    return full;
}

void ConsoleTextView::readRemainingOutput() {
    for (auto [reader, stream] : {std::pair{&_err, Stream::Error}, {&_out, Stream::Output}}) {
        while (qsizetype bytes = readOnce(*reader)) queueRead(*reader, stream, bytes);
    }
}

// Output goes in at the committed length, just before the input being typed.
QTextCursor ConsoleTextView::outputCursor() {
    QTextCursor at(document());
    at.setPosition(_committedLen);
    return at;
}

// Inserts about kFlushChars of the queued output in one go and commits it.
void ConsoleTextView::flushPending() {
    QTextCursor end = outputCursor();
    end.beginEditBlock();
    int paragraphLength = _committedLen - end.block().position();
    qsizetype lineBreaks = 0;
    for (qsizetype taken = 0; !pending.empty() && taken < kFlushChars; pending.pop_front()) {
        PendingRun& run = pending.front();
        taken += run.text.size();
        pendingChars -= run.text.size();
        std::vector<qsizetype> cuts;
        lineBreaks += joinLines(run.text, paragraphLength, cuts);
        insertCut(end, run.text, cuts, run.stream == Stream::Output ? _outAttr : _errAttr);
    }
    end.endEditBlock();
    finishAppend(end.position(), lineBreaks);
    sinceFlush.start();
    for (Reader* reader : {&_out, &_err}) {
        if (reader->open) reader->notifier->setEnabled(true);
    }
    scheduleFlush(0);
}

// Shows the queued output after delayMs, unless a flush is due already; never
// in the same turn of the event loop as dropping old lines, which takes long
// when the text store is compacted: the drop schedules it when done.
void ConsoleTextView::scheduleFlush(qint64 delayMs) {
    if (pending.empty() || flushTimer.isActive() || dropTimer.isActive()) return;
    flushTimer.start(std::max<qint64>(0, delayMs));
}

void ConsoleTextView::appendString(const QString& text, const QTextCharFormat& attrs) {
    QTextCursor at = outputCursor();
    at.insertText(text, attrs);
    emit textArrived(runKind(attrs), text);
    noteTakenIn(text);
    finishAppend(at.position(), lineBreaksIn(text));
}

// Text from position `from` of `text` has been taken in.
void ConsoleTextView::noteTakenIn(const QString& text, qsizetype from) {
    if (text.size() > from) takenInLineEnded.store(text.back() == u'\n', std::memory_order_relaxed);
}

// Commits the output that ends at outputEnd and holds lineBreaks line
// breaks, leaving the input after it uncommitted. Output is never part of
// the undo history: every commit clears what was recorded before it.
void ConsoleTextView::finishAppend(int outputEnd, qsizetype lineBreaks) {
    setCommittedLength(outputEnd, lineBreaks);
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    ensureCursorVisible();
    window()->show();
    window()->raise();
}

void ConsoleTextView::commit() {
    QTextCursor uncommitted(document());
    uncommitted.setPosition(_committedLen);
    uncommitted.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    setCommittedLength(uncommitted.position(), lineBreaksIn(uncommitted.selectedText()));
}

void ConsoleTextView::setCommittedLength(int length, qsizetype lineBreaksAdded) {
    _committedLen = length;
    committedLineBreaks += lineBreaksAdded;
    if (holdsTooMuch(0, 0) && !dropTimer.isActive()) {
        flushTimer.stop();
        dropTimer.start(0);
    }
    document()->clearUndoRedoStacks();
}

// True while the committed text, less its first `lines` lines and `chars`
// characters, holds more than the console keeps.
bool ConsoleTextView::holdsTooMuch(qsizetype lines, int chars) const {
    return committedLineBreaks - lines >= kConsoleLineLimit ||
           _committedLen - chars > kConsoleCharLimit;
}

// Drops whole paragraphs from the top while the committed text holds more
// than kConsoleLineLimit lines or kConsoleCharLimit characters, then lets the
// queued output show.
void ConsoleTextView::dropOldestLines() {
    qsizetype dropped = 0;
    QTextBlock keep = document()->begin();
    while (holdsTooMuch(dropped, keep.position()) && keep.next().isValid() &&
           keep.next().position() <= _committedLen) {
        dropped += lineBreaksIn(keep.text()) + 1;
        keep = keep.next();
    }
    if (dropped > 0) removeTop(keep.position(), dropped);
    scheduleFlush(0);
}

// Removes the first `length` characters, which hold `lineBreaks` line
// breaks, from the committed text; the committed length follows. Undo is off
// for the removal only: switching it off is when the document compacts its
// store of text once much of it is removed text (appends leave undo on,
// which saves a compaction attempt at each of them).
void ConsoleTextView::removeTop(int length, qsizetype lineBreaks) {
    QTextCursor top(document());
    top.setPosition(length, QTextCursor::KeepAnchor);
    document()->setUndoRedoEnabled(false);
    top.removeSelectedText();
    document()->setUndoRedoEnabled(true);
    _committedLen -= length;
    committedLineBreaks -= lineBreaks;
}

// Takes in everything the pipes hold now and shows it at once.
void ConsoleTextView::drainPipes() {
    for (auto [reader, stream] : {std::pair{&_err, Stream::Error}, {&_out, Stream::Output}}) {
        bool more = true;
        while (more) {
            more = readAvailable(*reader, stream);
            flushTimer.stop();
            while (!pending.empty()) flushPending();
        }
    }
}

void ConsoleTextView::studentProgramCompleted() {
    drainPipes();
    _studentProgramCompleted = true;
    bringToFrontAsKeyWindow(window());
}

void ConsoleTextView::rangeForUserTextChange() {
    QTextCursor cursor = textCursor();
    if (cursor.selectionStart() < _committedLen) {
        cursor.movePosition(QTextCursor::End);
        setTextCursor(cursor);
    }
    setCurrentCharFormat(_inAttr);
}

void ConsoleTextView::beep() {
    QApplication::beep();
    emit beeped();
}

bool ConsoleTextView::refuseBackspace() const {
    return textCursor().selectionStart() <= _committedLen;
}

// Removes the cursor's selection, or the part of it after the committed
// text; beeps when nothing of it is uncommitted.
void ConsoleTextView::removeClamped(QTextCursor cursor) {
    int start = std::max(cursor.selectionStart(), _committedLen);
    int end = cursor.selectionEnd();
    if (end <= start) {
        beep();
        return;
    }
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

// The keys whose effect the console decides itself; true when handled.
bool ConsoleTextView::handleSpecialKey(QKeyEvent* event) {
    int key = event->key();
    if (key == RETURN_KEY_CODE || key == ENTER_KEY_CODE) {
        pressReturn();
        return true;
    }
    if (key == Qt::Key_D && event->modifiers() == Qt::ControlModifier) {
        if (!_studentProgramCompleted && document()->characterCount() - 1 == _committedLen) {
            endInput();
        }
        return true;
    }
    if (key == DELETE_KEY_CODE && refuseBackspace()) {
        beep();
        return true;
    }
    if (event->matches(QKeySequence::DeleteStartOfWord) ||
        event->matches(QKeySequence::DeleteCompleteLine)) {
        QTextCursor cursor = textCursor();
        if (!cursor.hasSelection() && event->matches(QKeySequence::DeleteCompleteLine)) {
            cursor.movePosition(QTextCursor::StartOfBlock);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        } else if (!cursor.hasSelection()) {
            cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
        }
        removeClamped(cursor);
        return true;
    }
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return true;
    }
    return false;
}

void ConsoleTextView::keyPressEvent(QKeyEvent* event) {
    if (handleSpecialKey(event)) return;
    if (changesText(event)) rangeForUserTextChange();
    QPlainTextEdit::keyPressEvent(event);
}

void ConsoleTextView::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().isEmpty() && event->preeditString().isEmpty() &&
        event->replacementLength() == 0) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    rangeForUserTextChange();
    if (textCursor().position() + event->replacementStart() < _committedLen) {
        QInputMethodEvent clamped(event->preeditString(), event->attributes());
        clamped.setCommitString(event->commitString());
        QPlainTextEdit::inputMethodEvent(&clamped);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

// Pasted text goes in as if typed, and each newline in it ends a line that
// is sent at once, as a terminal sends it; what follows the last newline
// stays to be typed on. After completion nothing is sent.
void ConsoleTextView::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) return;
    rangeForUserTextChange();
    QTextCursor cursor = textCursor();
    cursor.insertText(source->text(), _inAttr);
    setTextCursor(cursor);
    ensureCursorVisible();
    if (_studentProgramCompleted) return;
    QTextCursor uncommitted(document());
    uncommitted.setPosition(_committedLen);
    uncommitted.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QString text = uncommitted.selectedText();
    qsizetype lastBreak = text.size() - 1;
    while (lastBreak >= 0 && !isLineBreak(text[lastBreak])) --lastBreak;
    if (lastBreak >= 0) sendInputUpTo(_committedLen + int(lastBreak) + 1);
}

// A drag that starts on a selection reaching into committed text may only
// copy: the editor offers a move only while it is editable.
void ConsoleTextView::mouseMoveEvent(QMouseEvent* event) {
    bool protect = (event->buttons() & Qt::LeftButton) &&
                   textCursor().selectionStart() < _committedLen && textCursor().hasSelection();
    if (protect) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPlainTextEdit::mouseMoveEvent(event);
    if (protect) setTextInteractionFlags(Qt::TextEditorInteraction);
}

void ConsoleTextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu;
    menu.addAction("Cut ", this, &ConsoleTextView::cut);
    menu.addAction("Copy", this, &QPlainTextEdit::copy);
    menu.addAction("Paste", this, &QPlainTextEdit::paste);
    menu.addAction("Select All", this, &QPlainTextEdit::selectAll);
    menu.exec(event->globalPos());
}

void ConsoleTextView::cut() {
    QTextCursor cursor = textCursor();
    if (cursor.selectionStart() < _committedLen) {
        copy();
    } else {
        QPlainTextEdit::cut();
    }
}

// RETURN: sends the line typed, or after completion ends the application.
void ConsoleTextView::pressReturn() {
    rangeForUserTextChange();
    textCursor().insertText("\n", _inAttr);
    ensureCursorVisible();
    if (_studentProgramCompleted) {
        emit textArrived("input", "\n");
        emit terminateRequested();
        return;
    }
    sendInputUpTo(document()->characterCount() - 1);
}

void ConsoleTextView::typeLine(const QString& text) {
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(text, _inAttr);
    pressReturn();
}

// Sends the uncommitted text up to position `end` and commits it. What the
// program wrote before it is read first, so that a record of the text
// (textArrived) has it before the input whenever the console's reads came.
void ConsoleTextView::sendInputUpTo(int end) {
    if (isSignalConnected(QMetaMethod::fromSignal(&ConsoleTextView::textArrived))) {
        readAvailable(_out, Stream::Output);
        readAvailable(_err, Stream::Error);
    }
    QTextCursor line(document());
    line.setPosition(_committedLen);
    line.setPosition(end, QTextCursor::KeepAnchor);
    QString text = line.selectedText();
    qsizetype lineBreaks = lineBreaksIn(text);
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    emit textArrived("input", text);
    noteTakenIn(text);
    unsentInput += text.toUtf8();
    writeInput();
    setCommittedLength(end, lineBreaks);
}

// An end of input goes after the input sent before it.
void ConsoleTextView::endInput() {
    ++endsUnsent;
    writeInput();
}

// Writes what the program has not yet taken, then the ends of input given
// after it; a full pipe waits for room on the event loop instead of blocking
// the window.
void ConsoleTextView::writeInput() {
    while (!unsentInput.isEmpty() && _in >= 0) {
        ssize_t n = write(_in, unsentInput.constData(), size_t(unsentInput.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        if (n < 0) {
            unsentInput.clear();
            break;
        }
        unsentInput.remove(0, n);
    }
    if (unsentInput.isEmpty() && endOfInput >= 0) {
        for (; endsUnsent > 0; --endsUnsent) eventfd_write(endOfInput, 1);
    }
    if (inputNotifier != nullptr) inputNotifier->setEnabled(!unsentInput.isEmpty());
}

bool ConsoleTextView::committedTextEndsWith(const QString& text) const {
    if (text.size() > _committedLen) return false;
    QTextCursor end(document());
    end.setPosition(_committedLen);
    end.setPosition(_committedLen - int(text.size()), QTextCursor::KeepAnchor);
    QString shown = end.selectedText();
    shown.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
    return shown == text;
}

QString ConsoleTextView::stateLines() const {
    return QString("committed %1\ncompleted %2\nfont %3\ncontent %4x%5\n")
        .arg(_committedLen)
        .arg(_studentProgramCompleted ? 1 : 0)
        .arg(font().pointSize())
        .arg(width())
        .arg(height());
}

QString ConsoleTextView::transcript() const {
    QString result = stateLines();
    QString kind, text;
    auto addRun = [&](const QString& runKindName, const QString& runText) {
        if (runText.isEmpty()) return;
        if (runKindName != kind && !text.isEmpty()) {
            result += runLine(kind, text);
            text.clear();
        }
        kind = runKindName;
        text += runText;
    };
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin()) addRun(runKind(block.charFormat()), "\n");
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            QString fragmentText = fragment.text();
            fragmentText.replace(QChar::LineSeparator, u'\n');
            addRun(runKind(fragment.charFormat()), fragmentText);
        }
    }
    if (!text.isEmpty()) result += runLine(kind, text);
    return result;
}
