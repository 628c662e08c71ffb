/*
 * ConsoleTextView.h - the console window's text view, standing in for a
 * terminal.
 *
 * Output of the user program shows in black, error output in red, typed
 * input in blue. Everything before the committed length is frozen: any
 * change aimed there (typing, paste, drop, input methods, cut, undo) lands
 * at the end of the text instead. Output goes in just before the input
 * being typed, which stays editable at the end. RETURN or ENTER sends
 * everything typed since the last commit, newline included, as UTF-8 to the
 * program's standard input, and so does each newline that a paste brings;
 * after studentProgramCompleted() RETURN asks to terminate.
 *
 *     ConsoleTextView* view = ConsoleTextView::createConsoleInWindow();
 *     view->setInput(inWriteEnd, outReadEnd, errReadEnd);
 *     QObject::connect(view, &ConsoleTextView::terminateRequested, quit);
 *
 * All methods run on the thread that owns the widgets (the main thread).
 */
#ifndef SUPPORTLIB_CONSOLETEXTVIEW_H
#define SUPPORTLIB_CONSOLETEXTVIEW_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QSizeF>
#include <QStringDecoder>
#include <QTextCharFormat>
#include <QTimer>
#include <atomic>
#include <deque>

class QSocketNotifier;

/// Initial content size of the console window, in pixels.
constexpr int kConsoleWidth = 750;
constexpr int kConsoleHeight = 300;

/// The most lines and characters the console keeps; beyond either the oldest
/// paragraphs go.
constexpr int kConsoleLineLimit = 100000;
constexpr int kConsoleCharLimit = 8 * 1024 * 1024;
/// A line longer than this shows in pieces of this many characters, each
/// on a line of its own, so that a line that never ends is laid out piece by
/// piece and its oldest pieces can go.
constexpr int kConsoleLongLine = 16384;

/// The keys that the console treats specially.
constexpr int DELETE_KEY_CODE = Qt::Key_Backspace;
constexpr int RETURN_KEY_CODE = Qt::Key_Return;
constexpr int ENTER_KEY_CODE = Qt::Key_Enter;

class ConsoleTextView : public QPlainTextEdit {
    Q_OBJECT

public:
    /// Creates the hidden console window titled "Console Window" and returns
    /// its view: a text area of 750 x 300, centred, its top 100 pixels below
    /// the top of the screen (a menu bar given later goes above it). The
    /// window has no close button; closing it anyway emits
    /// terminateRequested().
    static ConsoleTextView* createConsoleInWindow();
    /// The content size for a console of width x height; size is ignored.
    static QSizeF getContentSize(int size, int width, int height);

    /// An editable, empty console in DejaVu Sans Mono (the system's
    /// fixed-pitch font where that is missing) at the system's fixed size.
    explicit ConsoleTextView(QWidget* parent = nullptr);
    ~ConsoleTextView() override;

    /// Sets the font of all text and of the three colour sets; colours stay.
    void setFont(const QFont& font);
    /// The console's font at point size `size` (the default size when size
    /// is not positive) and a content area of width x height (each clamped
    /// to 0 ... 32000), keeping the window's top-left corner.
    void setConsoleProps(int size, int width, int height);
    /// Gives the window the frame `frame`, title bar included, in the
    /// toolkit's screen coordinates (y downwards), and redraws it.
    void setWindowFrame(QRect frame);
    /// Takes the program's standard input (written to) and standard output
    /// and error (read from) pipe ends. The descriptors stay open.
    void setInput(int in, int out, int err);
    /// Takes the event counter (eventfd) that Ctrl+D on an empty input line
    /// adds one to, once all the input sent before has been written. After
    /// the program has finished, Ctrl+D does nothing.
    void setEndOfInput(int eventFd);
    /// Inserts text in the given colour set at the committed length, before
    /// the input being typed, and commits it; the input stays uncommitted
    /// after it. Puts the insertion point at the end, scrolls there and shows
    /// the window.
    void appendString(const QString& text, const QTextCharFormat& attrs);
    /// Freezes all text: the committed length becomes the text's length.
    /// Of more than kConsoleLineLimit lines or kConsoleCharLimit characters,
    /// the oldest paragraphs go at the next turn of the event loop, here and
    /// when output arrives, so that at most that much remains.
    void commit();
    /// Types text at the end of the input and presses RETURN, as a person
    /// would: the line (with what was typed before it) is sent, or after
    /// completion the application is asked to end.
    void typeLine(const QString& text);
    /// Takes in all output now waiting in the pipes, marks the program as
    /// finished and brings the window forward as the active window.
    void studentProgramCompleted();
    /// Takes in everything the output and error pipes hold now and shows it
    /// at once.
    void drainPipes();

    /// True when the committed text ends with text, the view's line breaks
    /// read as "\n".
    bool committedTextEndsWith(const QString& text) const;
    /// True when the text taken in so far (the program's output and errors
    /// as they are read from the pipes or appended, and the lines sent) is
    /// empty or ends a line: a failure's red line then needs no line break
    /// before it. Callable from any thread, also in a signal handler.
    bool takenInEndsLine() const { return takenInLineEnded.load(std::memory_order_relaxed); }
    /// The committed length, in the document's character units.
    int committedLength() const { return _committedLen; }
    /// True once studentProgramCompleted() has run.
    bool isCompleted() const { return _studentProgramCompleted; }
    /// The console's state as the transcript file records it: lines
    /// "committed N", "completed 0|1", "font <point size>" and
    /// "content <width>x<height>".
    QString stateLines() const;
    /// The window's state and text: stateLines(), then one
    /// "output|error|input" line per run of one colour with its text quoted
    /// as in the transcript file (see transcriptLine).
    QString transcript() const;
    /// Reads what the output and error pipes still hold, for textArrived,
    /// without showing it; for the end of the application.
    void readRemainingOutput();
    /// The bytes that the last read took from a pipe and textArrived has not
    /// told yet: their count (0 when none) and, in bytes, where they are;
    /// error is true for the error pipe's. For a last record of the
    /// program's output when the window's thread has stalled for good;
    /// callable from another thread then.
    size_t bytesInHand(const char** bytes, bool* error) const;

    /// The three colour sets: input blue, output black, error red.
    const QTextCharFormat& inputAttributes() const { return _inAttr; }
    const QTextCharFormat& outputAttributes() const { return _outAttr; }
    const QTextCharFormat& errorAttributes() const { return _errAttr; }

public slots:
    /// Cuts the selection when it lies wholly in uncommitted text; a
    /// selection reaching into committed text is only copied.
    void cut();

signals:
    /// A refused edit sounded the beep.
    void beeped();
    /// RETURN after completion, or the window was closed.
    void terminateRequested();
    /// Text came in, in this order: kind "output" or "error" for the
    /// program's text as it is read from the pipes (before it shows) or
    /// appended, "input" for a line as it is sent and for the RETURN that
    /// ends the application.
    void textArrived(const QString& kind, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class Stream { Output, Error };
    struct PendingRun {
        Stream stream;
        QString text;
    };
    struct Reader {
        int fd = -1;
        bool open = false;
        QSocketNotifier* notifier = nullptr;
        QStringDecoder decoder{QStringDecoder::Utf8};
    };

    void registerForNotifications();
    void gotDataOnOut();
    void gotDataOnErr();
    qsizetype readOnce(Reader& reader);
    PendingRun& runFor(Stream stream);
    void queueRead(Reader& reader, Stream stream, qsizetype bytes);
    bool readAvailable(Reader& reader, Stream stream);
    QTextCursor outputCursor();
    void flushPending();
    void scheduleFlush(qint64 delayMs);
    void finishAppend(int outputEnd, qsizetype lineBreaks);
    void noteTakenIn(const QString& text, qsizetype from = 0);
    void setCommittedLength(int length, qsizetype lineBreaksAdded);
    bool holdsTooMuch(qsizetype lines, int chars) const;
    void dropOldestLines();
    void removeTop(int length, qsizetype lineBreaks);
    void rangeForUserTextChange();
    void beep();
    bool refuseBackspace() const;
    void removeClamped(QTextCursor cursor);
    bool handleSpecialKey(QKeyEvent* event);
    void pressReturn();
    void sendInputUpTo(int end);
    void endInput();
    void writeInput();

    QTextCharFormat _inAttr;
    QTextCharFormat _outAttr;
    QTextCharFormat _errAttr;
    int _in = -1;
    Reader _out;
    Reader _err;
    int _committedLen = 0;
    bool _studentProgramCompleted = false;
    qsizetype committedLineBreaks = 0;

    // Output read but not yet shown, oldest first: runs of one stream each,
    // a read joining the last run while it is of its stream and shorter
    // than kRunChars (see the output cycle in ConsoleTextView.cpp).
    std::deque<PendingRun> pending;
    qsizetype pendingChars = 0;
    QByteArray readBuffer;
    // How many bytes of readBuffer textArrived has not told yet, and whether
    // they came from the error pipe (see bytesInHand).
    std::atomic<qsizetype> inHand{0};
    std::atomic<bool> inHandIsError{false};
    // Whether the last character taken in is a line break (see
    // takenInEndsLine); written on the main thread, read by any.
    std::atomic<bool> takenInLineEnded{true};
    QTimer flushTimer;
    QTimer dropTimer;
    QElapsedTimer sinceFlush;
    QByteArray unsentInput;
    int endOfInput = -1;
    int endsUnsent = 0;
    QSocketNotifier* inputNotifier = nullptr;
};

#endif
