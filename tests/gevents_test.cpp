/*
 * Checks the event records: their texts, conversions between the general and the typed classes,
 * getters, assignment and time stamps. Most tests are tables whose rows pair an event or a call
 * with the expected result. Texts go through textRow, which renders one event in three ways, and
 * then expectTexts, which compares them. A typed event copied into a GEvent and converted back
 * must lose nothing, so many rows look at the sliced copy as well as the original. Tests that
 * provoke or rule out errors use the CatchableErrors fixture and errorMessageOf; the others are
 * plain tests.
 */
#include "gevents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <locale>
#include <string>
#include <vector>

#include "catchable.h"
#include "locales.h"

namespace {

using GEventsTest = CatchableErrors;

// Events only carry window pointers, so any distinct address serves as one.
alignas(std::max_align_t) char windowStand[2][16];
// No GWindow lives at this address, so the pointer may be stored and compared but never followed.
GWindow* const w = reinterpret_cast<GWindow*>(windowStand[0]);
// A second address, so that a test can tell a window that was replaced or carried along from the
// usual one.
GWindow* const otherWindow = reinterpret_cast<GWindow*>(windowStand[1]);

// A record with any class code and validity, as only a subclass can make it.
class RawEvent : public GEvent {
public:
    // Sets the two inherited fields directly and leaves the rest as the default GEvent has them.
    // The code need not belong to a real class: the tests pass 6, 7 and -1. The class adds no
    // fields, so copying it into a GEvent loses nothing.
    RawEvent(int cls, bool isValid) {
        eventClass = cls;
        valid = isValid;
    }
};

TEST(GEvents, DefaultEventIsTheInvalidNullEvent) {
    // The starting state that the tests below rely on: invalid, class NULL_EVENT, no modifiers and
    // time 0.
    GEvent e;
    EXPECT_EQ(e.toString(), "GEvent(NULL)");
    EXPECT_FALSE(bool(e));
    EXPECT_EQ(e.getEventClass(), NULL_EVENT);
    EXPECT_EQ(e.getModifiers(), 0);
    EXPECT_EQ(e.getEventTime(), 0.0);
}

// One event's text three ways: called on the object, through a GEvent
// reference (virtual) and on a GEvent copy (dispatch on the class code).
struct TextRow {
    std::string direct;
    std::string viaReference;
    std::string sliced;
    std::string expected;
    // Kept apart from expected because the two can differ: a default GMouseEvent prints
    // "GMouseEvent(?)", but its GEvent copy prints "GEvent(NULL)".
    std::string expectedSliced;
};

// Event is deduced as the concrete class, so the first toString call is made on that type itself.
// The texts are rendered here and not in expectTexts, so a caller decides under which conditions
// they are made.
template <typename Event>
TextRow textRow(const Event& e, const std::string& expected, const std::string& expectedSliced) {
    const GEvent& reference = e;
    // Slices on purpose: the copy has lost its dynamic type and can choose its text only by the
    // stored class code.
    GEvent copy = e;
    return {e.toString(), reference.toString(), copy.toString(), expected, expectedSliced};
}

// For the usual case, where the sliced copy prints the same text as the original.
template <typename Event>
TextRow textRow(const Event& e, const std::string& expected) {
    return textRow(e, expected, expected);
}

// Uses EXPECT, so one wrong row does not hide the ones after it. The trace names the row by its
// expected text.
void expectTexts(const std::vector<TextRow>& rows) {
    for (const TextRow& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(row.direct, row.expected);
        EXPECT_EQ(row.viaReference, row.expected) << "through a GEvent reference";
        EXPECT_EQ(row.sliced, row.expectedSliced) << "copied into a GEvent, " << row.expected;
    }
}

TEST(GEvents, MouseAndWindowTextsNameTheTypeAndThePosition) {
    // Coordinates follow the default stream format of six significant digits, so 1234567 becomes
    // 1.23457e+06, and negative zero keeps its sign. A type code outside the enum, such as 5 or
    // -1, leaves the name empty but still prints the position. Window events print (0, 0).
    expectTexts({
        textRow(GMouseEvent(MOUSE_PRESSED, w, 10, 20.5), "GMouseEvent:MOUSE_PRESSED(10, 20.5)"),
        textRow(GMouseEvent(MOUSE_RELEASED, w, -1, 0), "GMouseEvent:MOUSE_RELEASED(-1, 0)"),
        textRow(GMouseEvent(MOUSE_CLICKED, nullptr, 3, 4), "GMouseEvent:MOUSE_CLICKED(3, 4)"),
        textRow(GMouseEvent(MOUSE_MOVED, w, 1234567, 0.1),
                "GMouseEvent:MOUSE_MOVED(1.23457e+06, 0.1)"),
        textRow(GMouseEvent(MOUSE_DRAGGED, w, -0.0, 1e-7), "GMouseEvent:MOUSE_DRAGGED(-0, 1e-07)"),
        textRow(GMouseEvent(MouseEventType(5), w, 1, 2), "GMouseEvent:(1, 2)"),
        textRow(GMouseEvent(MouseEventType(-1), w, 1, 2), "GMouseEvent:(1, 2)"),
        textRow(GWindowEvent(WINDOW_ACTIVATED, w), "GWindowEvent:WINDOW_ACTIVATED(0, 0)"),
        textRow(GWindowEvent(WINDOW_CLOSED, w), "GWindowEvent:WINDOW_CLOSED(0, 0)"),
        textRow(GWindowEvent(WINDOW_CLOSING, w), "GWindowEvent:WINDOW_CLOSING(0, 0)"),
        textRow(GWindowEvent(WINDOW_DEACTIVATED, w), "GWindowEvent:WINDOW_DEACTIVATED(0, 0)"),
        textRow(GWindowEvent(WINDOW_DEICONIFIED, w), "GWindowEvent:WINDOW_DEICONIFIED(0, 0)"),
        textRow(GWindowEvent(WINDOW_ICONIFIED, w), "GWindowEvent:WINDOW_ICONIFIED(0, 0)"),
        textRow(GWindowEvent(WINDOW_OPENED, nullptr), "GWindowEvent:WINDOW_OPENED(0, 0)"),
        textRow(GWindowEvent(WindowEventType(7), w), "GWindowEvent:(0, 0)"),
    });
}

TEST(GEvents, KeyTextsQuotePrintableCharactersAndWriteOthersInOctal) {
    // Octal samples: 10 is 12, 127 is 177 and 256, the code of ESCAPE_KEY, is 400. A negative key
    // prints as \0. A typed 300 is the character U+012C, whereas 0xD800 is a surrogate with no
    // UTF-8 form and so falls back to octal. Quotes are not escaped, hence the three in a row for
    // the apostrophe.
    expectTexts({
        textRow(GKeyEvent(KEY_TYPED, 0, 'a'), "GKeyEvent:KEY_TYPED('a')"),
        textRow(GKeyEvent(KEY_PRESSED, w, ' '), "GKeyEvent:KEY_PRESSED(' ')"),
        textRow(GKeyEvent(KEY_RELEASED, w, '~'), "GKeyEvent:KEY_RELEASED('~')"),
        textRow(GKeyEvent(KEY_TYPED, w, '\''), "GKeyEvent:KEY_TYPED(''')"),
        textRow(GKeyEvent(KEY_TYPED, w, 10), "GKeyEvent:KEY_TYPED('\\12')"),
        textRow(GKeyEvent(KEY_TYPED, w, 31), "GKeyEvent:KEY_TYPED('\\37')"),
        textRow(GKeyEvent(KEY_TYPED, w, 127), "GKeyEvent:KEY_TYPED('\\177')"),
        textRow(GKeyEvent(KEY_TYPED, w, 0), "GKeyEvent:KEY_TYPED('\\0')"),
        textRow(GKeyEvent(KEY_TYPED, w, -65), "GKeyEvent:KEY_TYPED('\\0')"),
        // Keys above 127: the character typed, in UTF-8; a special key's code.
        textRow(GKeyEvent(KEY_TYPED, w, 233), "GKeyEvent:KEY_TYPED('\u00e9')"),
        textRow(GKeyEvent(KEY_TYPED, w, 128), "GKeyEvent:KEY_TYPED('\u0080')"),
        textRow(GKeyEvent(KEY_TYPED, w, 255), "GKeyEvent:KEY_TYPED('\u00ff')"),
        textRow(GKeyEvent(KEY_TYPED, w, 300), "GKeyEvent:KEY_TYPED('\u012c')"),
        textRow(GKeyEvent(KEY_TYPED, w, 0x20AC), "GKeyEvent:KEY_TYPED('\u20ac')"),
        textRow(GKeyEvent(KEY_TYPED, w, 0x1F600), "GKeyEvent:KEY_TYPED('\U0001f600')"),
        textRow(GKeyEvent(KEY_PRESSED, w, ESCAPE_KEY), "GKeyEvent:KEY_PRESSED('\\400')"),
        textRow(GKeyEvent(KEY_PRESSED, w, UP_ARROW_KEY), "GKeyEvent:KEY_PRESSED('\\406')"),
        textRow(GKeyEvent(KEY_PRESSED, w, F15_KEY), "GKeyEvent:KEY_PRESSED('\\436')"),
        textRow(GKeyEvent(KEY_TYPED, w, 0xD800), "GKeyEvent:KEY_TYPED('\\154000')"),
        textRow(GKeyEvent(KeyEventType(3), w, 'b'), "GKeyEvent:('b')"),
    });
}

TEST(GEvents, ActionAndTimerTextsIgnoreTheTypeCode) {
    // The codes 4 and 9 name no type, yet the text stays the same, unlike mouse, key and window
    // events, where an unknown code leaves the name empty. The command is printed as it is, with
    // its own parentheses.
    expectTexts({
        textRow(GActionEvent(ACTION_PERFORMED, w, "quit"), "GActionEvent:ACTION_PERFORMED(quit)"),
        textRow(GActionEvent(ACTION_PERFORMED, w, ""), "GActionEvent:ACTION_PERFORMED()"),
        textRow(GActionEvent(ActionEventType(4), nullptr, "a (b)"),
                "GActionEvent:ACTION_PERFORMED(a (b))"),
        textRow(GTimerEvent(TIMER_TICKED), "GTimerEvent:TIMER_TICKED()"),
        textRow(GTimerEvent(TimerEventType(9)), "GTimerEvent:TIMER_TICKED()"),
    });
}

TEST(GEvents, InvalidEventsPrintAQuestionMark) {
    // Already sliced to a GEvent, so the typed constructors below take it as a conversion from a
    // valid event of another class.
    GEvent timer = GTimerEvent(TIMER_TICKED);
    // A typed object prints its own class name even when invalid, but its sliced copy goes by the
    // stored code. Default events and most rejected conversions store NULL_EVENT, while a rejected
    // GKeyEvent keeps KEY_EVENT, so its copy still prints "GKeyEvent(?)". The null code prints
    // "GEvent(NULL)" even when marked valid, and unknown codes such as 6 print "GEvent(?)".
    expectTexts({
        textRow(GMouseEvent(), "GMouseEvent(?)", "GEvent(NULL)"),
        textRow(GKeyEvent(), "GKeyEvent(?)", "GEvent(NULL)"),
        textRow(GActionEvent(), "GActionEvent(?)", "GEvent(NULL)"),
        textRow(GWindowEvent(), "GWindowEvent(?)", "GEvent(NULL)"),
        textRow(GTimerEvent(), "GTimerEvent(?)", "GEvent(NULL)"),
        textRow(GMouseEvent(timer), "GMouseEvent(?)", "GEvent(NULL)"),
        textRow(GKeyEvent(timer), "GKeyEvent(?)"),
        textRow(GKeyEvent(GEvent()), "GKeyEvent(?)"),
        textRow(GActionEvent(GEvent()), "GActionEvent(?)", "GEvent(NULL)"),
        textRow(RawEvent(MOUSE_EVENT, false), "GMouseEvent(?)"),
        textRow(RawEvent(WINDOW_EVENT, false), "GWindowEvent(?)"),
        textRow(RawEvent(ACTION_EVENT, false), "GActionEvent(?)"),
        textRow(RawEvent(TIMER_EVENT, false), "GTimerEvent(?)"),
        textRow(RawEvent(NULL_EVENT, true), "GEvent(NULL)"),
        textRow(RawEvent(6, true), "GEvent(?)"),
        textRow(RawEvent(-1, false), "GEvent(?)"),
    });
}

TEST(GEvents, TextsIgnoreTheGlobalLocale) {
    std::vector<TextRow> rows;
    {
        // The rows must be built while this object lives, since textRow renders the texts at once.
        // The values are chosen to show a locale's influence: 123456 could gain a separator and
        // 2.5 a decimal comma.
        GroupedCommaLocale locale;
        rows = {
            textRow(GMouseEvent(MOUSE_MOVED, w, 1234567, 2.5),
                    "GMouseEvent:MOUSE_MOVED(1.23457e+06, 2.5)"),
            textRow(GMouseEvent(MOUSE_PRESSED, w, 123456, -1000),
                    "GMouseEvent:MOUSE_PRESSED(123456, -1000)"),
            textRow(GKeyEvent(KEY_TYPED, w, 200), "GKeyEvent:KEY_TYPED('\u00c8')"),
            textRow(GKeyEvent(KEY_TYPED, w, 127), "GKeyEvent:KEY_TYPED('\\177')"),
        };
    }
    expectTexts(rows);
}

// Each subclass's conversion, seen through the GEvent it produces, with the
// class and text of what it makes of an event it rejects.
struct Conversion {
    std::string name;
    // The one class code that this conversion accepts.
    int eventClass;
    // Returns a GEvent, so the typed result is sliced and the test sees only what the base record
    // holds.
    std::function<GEvent(GEvent)> convert;
    int rejectedClass;
    std::string rejectedText;
};

// GKeyEvent is the exception in this table: it keeps its own class code when it rejects an event,
// where the other four fall back to NULL_EVENT.
const std::vector<Conversion> conversions = {
    {"GMouseEvent", MOUSE_EVENT, [](GEvent e) { return GMouseEvent(e); }, NULL_EVENT,
     "GEvent(NULL)"},
    {"GKeyEvent", KEY_EVENT, [](GEvent e) { return GKeyEvent(e); }, KEY_EVENT, "GKeyEvent(?)"},
    {"GActionEvent", ACTION_EVENT, [](GEvent e) { return GActionEvent(e); }, NULL_EVENT,
     "GEvent(NULL)"},
    {"GWindowEvent", WINDOW_EVENT, [](GEvent e) { return GWindowEvent(e); }, NULL_EVENT,
     "GEvent(NULL)"},
    {"GTimerEvent", TIMER_EVENT, [](GEvent e) { return GTimerEvent(e); }, NULL_EVENT,
     "GEvent(NULL)"},
};

TEST(GEvents, ConversionAcceptsOnlyAValidEventOfItsOwnClass) {
    // Each source meets each conversion, 9 by 5. The last three separate the two conditions: a key
    // event and a mouse event with the right code but not valid, and a valid event whose code 7 no
    // conversion takes.
    const std::vector<GEvent> sources = {
        GMouseEvent(MOUSE_CLICKED, w, 3, 4),
        GKeyEvent(KEY_TYPED, w, 'a'),
        GActionEvent(ACTION_PERFORMED, w, "quit"),
        GWindowEvent(WINDOW_CLOSED, w),
        GTimerEvent(TIMER_TICKED),
        GEvent(),
        GKeyEvent(GEvent()),
        RawEvent(MOUSE_EVENT, false),
        RawEvent(7, true),
    };
    for (const GEvent& source : sources) {
        SCOPED_TRACE(source.toString());
        for (const Conversion& conversion : conversions) {
            SCOPED_TRACE(conversion.name);
            GEvent result = conversion.convert(source);
            // Both parts are needed: RawEvent(MOUSE_EVENT, false) matches the class of GMouseEvent
            // but must still be refused.
            bool accepted = bool(source) && source.getEventClass() == conversion.eventClass;
            std::string input = source.toString() + " to " + conversion.name;
            EXPECT_EQ(bool(result), accepted) << input;
            EXPECT_EQ(result.getEventClass(),
                      accepted ? conversion.eventClass : conversion.rejectedClass)
                << input;
            // An accepted event keeps the time of its source and is not stamped anew; a rejected
            // one has time 0.
            EXPECT_EQ(result.getEventTime(), accepted ? source.getEventTime() : 0.0) << input;
            EXPECT_EQ(result.toString(), accepted ? source.toString() : conversion.rejectedText)
                << input;
        }
    }
}

TEST(GEvents, SlicedIntoAGEventAndConvertedBackKeepsEveryField) {
    GMouseEvent mouse(MOUSE_CLICKED, w, 3, 4);
    // From here on only the base part exists, so type, position, window and time must all be
    // stored in GEvent for the way back to work.
    GEvent stored = mouse;
    GMouseEvent backMouse(stored);
    EXPECT_TRUE(bool(backMouse));
    EXPECT_EQ(backMouse.getEventType(), MOUSE_CLICKED);
    EXPECT_EQ(backMouse.getX(), 3);
    EXPECT_EQ(backMouse.getY(), 4);
    EXPECT_EQ(backMouse.getWindow(), w);
    EXPECT_EQ(backMouse.getEventTime(), mouse.getEventTime());

    // Initialising with = needs the conversion from GEvent to be implicit; an explicit constructor
    // would not compile here. The key 300 lies beyond a char, so it also shows that the code is
    // not narrowed on the way.
    GKeyEvent backKey = GEvent(GKeyEvent(KEY_RELEASED, otherWindow, 300));
    EXPECT_EQ(backKey.getEventType(), KEY_RELEASED);
    EXPECT_EQ(backKey.getKey(), 300);
    EXPECT_EQ(backKey.getWindow(), otherWindow);

    GActionEvent backAction = GEvent(GActionEvent(ACTION_PERFORMED, w, "quit"));
    EXPECT_EQ(backAction.getEventType(), ACTION_PERFORMED);
    EXPECT_EQ(backAction.getActionCommand(), "quit");
    EXPECT_EQ(backAction.getWindow(), w);

    GWindowEvent backWindow = GEvent(GWindowEvent(WINDOW_CLOSED, w));
    EXPECT_EQ(backWindow.getEventClass(), WINDOW_EVENT);
    EXPECT_EQ(backWindow.getEventType(), WINDOW_CLOSED);
    EXPECT_EQ(backWindow.getWindow(), w);

    GTimerEvent backTimer = GEvent(GTimerEvent(TIMER_TICKED));
    EXPECT_EQ(backTimer.getEventType(), TIMER_TICKED);
}

TEST(GEvents, AssignmentReplacesTheWholeRecord) {
    GMouseEvent e(MOUSE_PRESSED, w, 1, 2);
    // Every argument differs from those of the first event, so a field left over from it would
    // show in the text or the window.
    e = GMouseEvent(MOUSE_DRAGGED, otherWindow, 5, 6);
    EXPECT_EQ(e.toString(), "GMouseEvent:MOUSE_DRAGGED(5, 6)");
    EXPECT_EQ(e.getWindow(), otherWindow);
    GEvent g = GKeyEvent(KEY_TYPED, w, 'x');
    // The variable changes from a key event to an action event, so the class code has to be
    // replaced together with the data.
    g = GActionEvent(ACTION_PERFORMED, w, "go");
    EXPECT_EQ(g.toString(), "GActionEvent:ACTION_PERFORMED(go)");
    g = GEvent();
    EXPECT_EQ(g.toString(), "GEvent(NULL)");
}

TEST(GEvents, GetCharGivesCodesUpTo255AsCharsAndGetKeyGivesAnyCode) {
    struct Row {
        int keyChar;
        char expectedChar;
    };
    // Codes from 0 to 255 come back as the char of that value, negative where char is signed,
    // which is why the expected values are cast. Outside that range getChar gives 0 and does not
    // truncate: 65 + 256 = 321 would otherwise turn into 'A', and -200 into '8'. getKey returns
    // the code unchanged in each row.
    for (const Row& row :
         {Row{'a', 'a'}, Row{0, 0}, Row{10, '\n'}, Row{127, 127}, Row{128, static_cast<char>(128)},
          Row{200, static_cast<char>(200)}, Row{255, static_cast<char>(255)}, Row{256, 0},
          Row{300, 0}, Row{-1, 0}, Row{-200, 0}, Row{65 + 256, 0}}) {
        GKeyEvent e(KEY_TYPED, nullptr, row.keyChar);
        EXPECT_EQ(e.getChar(), row.expectedChar) << "key " << row.keyChar;
        EXPECT_EQ(e.getKey(), row.keyChar) << "key " << row.keyChar;
    }
}

TEST_F(GEventsTest, CheckedGettersFailOnInvalidEvents) {
    // Lives until the end of the test, because two of the rows capture it by reference and run
    // later.
    GEvent timer = GTimerEvent(TIMER_TICKED);
    struct Row {
        std::string call;
        // Holds the call back until errorMessageOf runs it, so the error is raised there and not
        // while the table is being built.
        std::function<void()> run;
        std::string message;
    };
    // The vector type is spelled out because a range-for cannot deduce the row type from nested
    // braces. The rows cover default events and events rejected by a conversion, which must fail
    // alike.
    for (const Row& row : std::vector<Row>{
             {"GMouseEvent().getEventType()", [] { GMouseEvent().getEventType(); },
              "getEventType: Event is not valid"},
             {"GMouseEvent().getX()", [] { GMouseEvent().getX(); }, "getX: Event is not valid"},
             {"GMouseEvent().getY()", [] { GMouseEvent().getY(); }, "getY: Event is not valid"},
             {"GMouseEvent(timer).getX()", [&] { GMouseEvent(timer).getX(); },
              "getX: Event is not valid"},
             {"GKeyEvent().getEventType()", [] { GKeyEvent().getEventType(); },
              "getEventType: Event is not valid"},
             {"GKeyEvent().getChar()", [] { GKeyEvent().getChar(); },
              "getChar: Event is not valid"},
             {"GKeyEvent().getKey()", [] { GKeyEvent().getKey(); }, "getKey: Event is not valid"},
             {"GKeyEvent(timer).getKey()", [&] { GKeyEvent(timer).getKey(); },
              "getKey: Event is not valid"},
             {"GActionEvent().getEventType()", [] { GActionEvent().getEventType(); },
              "getEventType: Event is not valid"},
             {"GActionEvent().getActionCommand()", [] { GActionEvent().getActionCommand(); },
              "getEventType: Event is not valid"},
             {"GWindowEvent().getEventType()", [] { GWindowEvent().getEventType(); },
              "getEventType: Event is not valid"},
             {"GTimerEvent().getEventType()", [] { GTimerEvent().getEventType(); },
              "getEventType: Event is not valid"},
             {"GTimerEvent(mouse).getEventType()",
              [] { GTimerEvent(GMouseEvent(MOUSE_PRESSED, w, 0, 0)).getEventType(); },
              "getEventType: Event is not valid"},
         }) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(errorMessageOf(row.run), row.message) << row.call;
    }
}

// A typed event whose validity flag has been cleared, window and all kept.
template <typename Event>
class Invalidated : public Event {
public:
    // Copies a complete event first and then clears only the flag; a default event could not show
    // this, having no window given to it. The this-> is required because the base class depends on
    // the template parameter.
    explicit Invalidated(const Event& e) : Event(e) { this->valid = false; }
};

TEST_F(GEventsTest, GetWindowNeverChecksValidity) {
    struct Row {
        std::string kind;
        std::function<GWindow*()> getWindow;
    };
    for (const Row& row : std::vector<Row>{
             {"mouse",
              [] {
                  // The inner braces build the typed event that the constructor takes by
                  // reference.
                  return Invalidated<GMouseEvent>({MOUSE_MOVED, w, 1, 1}).getWindow();
              }},
             {"key",
              [] {
                  return Invalidated<GKeyEvent>({KEY_TYPED, w, 'k'}).getWindow();
              }},
             {"action",
              [] {
                  return Invalidated<GActionEvent>({ACTION_PERFORMED, w, "a"}).getWindow();
              }},
             {"window",
              [] {
                  return Invalidated<GWindowEvent>({WINDOW_CLOSED, w}).getWindow();
              }},
         }) {
        SCOPED_TRACE(row.kind);
        // Starts as null, so that w can only get there through a getWindow call that returned.
        GWindow* window = nullptr;
        // An empty result means that the call raised no error.
        EXPECT_EQ(errorMessageOf([&] { window = row.getWindow(); }), std::nullopt) << row.kind;
        EXPECT_EQ(window, w) << row.kind;
    }
}

// Reads the steady clock as fractional milliseconds. Its starting point is arbitrary, so a reading
// is only meaningful next to others from the same clock.
double steadyMilliseconds() {
    auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(sinceStart).count();
}

TEST(GEvents, TypedConstructorsStampMonotonicMilliseconds) {
    struct Row {
        std::string kind;
        // Slices the new event, so the time is read from the base record.
        std::function<GEvent()> make;
    };
    for (const Row& row : std::vector<Row>{
             {"mouse", [] { return GMouseEvent(MOUSE_PRESSED, w, 0, 0); }},
             {"key", [] { return GKeyEvent(KEY_TYPED, w, 'a'); }},
             {"action", [] { return GActionEvent(ACTION_PERFORMED, w, "go"); }},
             {"window", [] { return GWindowEvent(WINDOW_OPENED, w); }},
             {"timer", [] { return GTimerEvent(TIMER_TICKED); }},
         }) {
        SCOPED_TRACE(row.kind);
        // The readings must enclose the construction: one before, one after, and the event's stamp
        // between them. A stamp in another unit or from another clock would be expected to fall
        // outside. Equal values are allowed, because the clock need not advance between two reads.
        double before = steadyMilliseconds();
        GEvent e = row.make();
        double after = steadyMilliseconds();
        EXPECT_GE(e.getEventTime(), before) << row.kind;
        EXPECT_LE(e.getEventTime(), after) << row.kind;
    }
}

}  // namespace
