// gevents.h - mouse, key, action, window and timer events.
/**
 * @addtogroup events
 *
 * Every event is one record of class GEvent, passed by value. The five
 * subclasses are typed views of that record: they add constructors and
 * getters but no fields, so an event sliced into a GEvent loses nothing, and
 * a subclass's conversion constructor turns a GEvent back into the view it
 * wants. A conversion whose classes do not match gives an invalid event,
 * which tests false and whose checked getters report an error:
 *
 *     GEvent e = GMouseEvent(MOUSE_CLICKED, window, 3, 4);
 *     GMouseEvent click(e);               // valid, getX() is 3
 *     GKeyEvent key(e);                   // invalid: key.getKey() reports
 *                                         // "getKey: Event is not valid"
 *     cout << e.toString() << endl;       // GMouseEvent:MOUSE_CLICKED(3, 4)
 *
 * The texts of toString write their numbers in the "C" locale, whatever the
 * program's global locale.
 *
 * Every typed constructor stamps the event with the time in milliseconds
 * from a monotonic clock, so the difference of two stamps is elapsed time.
 *
 * GEvent has one virtual operation, toString, and no virtual destructor:
 * events live as values and are never deleted through a GEvent pointer.
 *
 * @{
 */
#ifndef SUPPORTLIB_GEVENTS_H
#define SUPPORTLIB_GEVENTS_H

#include <string>

class GWindow;

/// The class code of an event: which kind of event the record holds.
enum EventClassType : int {
    NULL_EVENT = 0,
    WINDOW_EVENT = 1,
    ACTION_EVENT = 2,
    TIMER_EVENT = 3,
    MOUSE_EVENT = 4,
    KEY_EVENT = 5
};

/// The type codes of mouse events.
enum MouseEventType : int {
    MOUSE_PRESSED = 0,
    MOUSE_RELEASED = 1,
    MOUSE_CLICKED = 2,
    MOUSE_MOVED = 3,
    MOUSE_DRAGGED = 4
};

/// The type codes of key events.
enum KeyEventType : int { KEY_PRESSED = 0, KEY_RELEASED = 1, KEY_TYPED = 2 };

/// The key codes of the keys that type no character, as getKey() gives them
/// (a key that types a character has that character's code instead):
///
///     if (key.getEventType() == KEY_PRESSED && key.getKey() == LEFT_ARROW_KEY) turnLeft();
enum SpecialKeyCode : int {
    ESCAPE_KEY = 256,
    BACKSPACE_KEY = 257,
    TAB_KEY = 258,
    RETURN_KEY = 259,
    CLEAR_KEY = 260,
    ENTER_KEY = 261,  ///< the keypad's Enter
    UP_ARROW_KEY = 262,
    DOWN_ARROW_KEY = 263,
    LEFT_ARROW_KEY = 264,
    RIGHT_ARROW_KEY = 265,
    HELP_KEY = 266,
    HOME_KEY = 267,
    PAGE_UP_KEY = 268,
    PAGE_DOWN_KEY = 269,
    DELETE_KEY = 270,  ///< the forward delete
    END_KEY = 271,
    F1_KEY = 272,  ///< F2_KEY to F15_KEY follow: F1_KEY + 1 to F1_KEY + 14
    F2_KEY,
    F3_KEY,
    F4_KEY,
    F5_KEY,
    F6_KEY,
    F7_KEY,
    F8_KEY,
    F9_KEY,
    F10_KEY,
    F11_KEY,
    F12_KEY,
    F13_KEY,
    F14_KEY,
    F15_KEY
};

/// The type codes of window events.
enum WindowEventType : int {
    WINDOW_ACTIVATED = 0,
    WINDOW_CLOSED = 1,
    WINDOW_CLOSING = 2,
    WINDOW_DEACTIVATED = 3,
    WINDOW_DEICONIFIED = 4,
    WINDOW_ICONIFIED = 5,
    WINDOW_OPENED = 6
};

/// The type code of action events.
enum ActionEventType : int { ACTION_PERFORMED = 0 };

/// The type code of timer events.
enum TimerEventType : int { TIMER_TICKED = 0 };

/// One event of any class: what getNextEvent and waitForEvent(GEvent&)
/// give, to be looked at by its class and turned into the view that fits.
/// A default GEvent is the invalid NULL_EVENT, which tests false.
///
///     GEvent e;
///     waitForEvent(e);
///     if (e.getEventClass() == MOUSE_EVENT) {
///         GMouseEvent mouse(e);
///         cout << mouse.getX() << ", " << mouse.getY() << endl;
///     }
///
/// @see GMouseEvent, GKeyEvent, GTimerEvent, getNextEvent()
class GEvent {
public:
    /// An invalid event of class NULL_EVENT with every other field neutral.
    GEvent();

    /// The class code (an EventClassType), valid or not.
    int getEventClass() const;
    /// The time stamp in milliseconds from a monotonic clock; 0 for a default event.
    double getEventTime() const;
    /// Always 0: no modifier keys are recorded.
    int getModifiers() const;
    /// True for an event made by a typed constructor or a matching conversion.
    explicit operator bool() const;
    /// The text of the subclass that the class code names, "GEvent(NULL)" for
    /// NULL_EVENT and "GEvent(?)" for any other code.
    virtual std::string toString() const;

    // The library's own calls, left out of the reference.
    /// @cond
protected:
    /// Makes this a valid event of the given class and type, stamped now.
    void makeTyped(EventClassType cls, int type, GWindow* gw);
    /// The same, stamped with time (milliseconds of eventClockNow's clock).
    void makeTyped(EventClassType cls, int type, GWindow* gw, double time) {
        eventClass = cls;
        eventType = type;
        window = gw;
        eventTime = time;
        valid = true;
    }
    /// Makes this the cls view of e: valid and carrying the fields that cls
    /// uses when e is valid and of class cls, left neutral and invalid otherwise.
    void convertFrom(const GEvent& e, EventClassType cls);
    /// The type code; calls error("getEventType: Event is not valid") when invalid.
    int checkedType() const;
    /// Calls error(operation + ": Event is not valid") when the event is invalid.
    void requireValid(const char* operation) const;

    // The one record behind every view. Fields a constructor does not set stay
    // neutral; spareText is carried by copies but nothing sets or reads it.
    int eventClass;             ///< The class code (MOUSE_EVENT, TIMER_EVENT, ...).
    int eventType;              ///< The type code (MOUSE_CLICKED, TIMER_TICKED, ...).
    int modifiers;              ///< The modifier keys held, as bits.
    double eventTime;           ///< Milliseconds on the monotonic clock at creation.
    bool valid;                 ///< False for an event whose conversion did not match.
    std::string spareText;      ///< Carried by copies; nothing sets or reads it.
    GWindow* window;            ///< The window the event belongs to, if any.
    std::string actionCommand;  ///< The action event's command.
    double x;                   ///< The mouse event's position, from the content's left.
    double y;                   ///< The mouse event's position, from the content's top.
    int keyChar;                ///< The key event's character code.
    /// @endcond
};

/// A mouse press, release, click, move or drag at a position in a window,
/// measured in pixels from the window's top-left corner. A click arrives as
/// MOUSE_RELEASED followed at once by MOUSE_CLICKED (the click rule on the
/// module page).
///
///     GMouseEvent click;
///     waitForClick(click);
///     gw.fillOval(click.getX() - 5, click.getY() - 5, 10, 10);
///
/// @see waitForClick(), GEvent, GWindow
class GMouseEvent : public GEvent {
public:
    /// An invalid event.
    GMouseEvent();
    /// A valid mouse event of the given type at (x, y) in gw (which may be null).
    GMouseEvent(MouseEventType type, GWindow* gw, double x, double y);
    /// The mouse view of e: valid only when e is a valid MOUSE_EVENT.
    GMouseEvent(GEvent e);

    /// The type; calls error("getEventType: Event is not valid") when invalid.
    MouseEventType getEventType() const;
    /// The window, valid or not (null when none was given).
    GWindow* getWindow() const;
    /// The horizontal position; calls error("getX: Event is not valid") when invalid.
    double getX() const;
    /// The vertical position; calls error("getY: Event is not valid") when invalid.
    double getY() const;
    /// "GMouseEvent:MOUSE_PRESSED(10, 20.5)", or "GMouseEvent(?)" when invalid.
    std::string toString() const override;
};

/// A key press, release or typed character in the graphics window while it
/// has the keyboard: KEY_PRESSED, then KEY_TYPED for a key that types a
/// character, then KEY_RELEASED. getKey() gives the character's code or,
/// for a key that types none, its SpecialKeyCode.
///
///     GKeyEvent key;
///     waitForEvent(key);
///     if (key.getEventType() == KEY_PRESSED && key.getKey() == UP_ARROW_KEY) moveUp();
///     if (key.getEventType() == KEY_TYPED) cout << key.getChar() << endl;
///
/// @see SpecialKeyCode, GEvent, waitForEvent()
class GKeyEvent : public GEvent {
public:
    /// An invalid event.
    GKeyEvent();
    /// A valid key event of the given type with the character or key code keyChar.
    GKeyEvent(KeyEventType type, GWindow* gw, int keyChar);
    /// The key view of e: valid only when e is a valid KEY_EVENT. Its class is
    /// KEY_EVENT even when it is invalid.
    GKeyEvent(GEvent e);

    /// The type; calls error("getEventType: Event is not valid") when invalid.
    KeyEventType getEventType() const;
    /// The window, valid or not (null when none was given).
    GWindow* getWindow() const;
    /// The key code as a char when it lies in 0 to 255 (codes from 128 come out
    /// negative where char is signed), else 0. Calls
    /// error("getChar: Event is not valid") when invalid.
    char getChar() const;
    /// The key code unchanged; calls error("getKey: Event is not valid") when invalid.
    int getKey() const;
    /// "GKeyEvent:KEY_TYPED('a')" for the character a key types, in UTF-8 for
    /// codes from 128 on ("('é')" for 233); the code in octal for a control
    /// character or a special key ("('\12')" for a newline, "('\406')" for
    /// UP_ARROW_KEY), "('\0')" for a negative code; "GKeyEvent(?)" when
    /// invalid.
    std::string toString() const override;
};

/// An action with a command text, such as a menu choice. A program can post
/// its own with postEvent and read them back with the other events.
///
///     postEvent(GActionEvent(ACTION_PERFORMED, nullptr, "restart"));
///     GActionEvent action;
///     if (getNextEvent(action)) cout << action.getActionCommand() << endl;   // restart
///
/// @see postEvent(), GEvent
class GActionEvent : public GEvent {
public:
    /// An invalid event.
    GActionEvent();
    /// A valid action event carrying actionCommand.
    GActionEvent(ActionEventType type, GWindow* gw, std::string actionCommand);
    /// The action view of e: valid only when e is a valid ACTION_EVENT.
    GActionEvent(GEvent e);

    /// The type; calls error("getEventType: Event is not valid") when invalid.
    ActionEventType getEventType() const;
    /// The window, valid or not (null when none was given).
    GWindow* getWindow() const;
    /// The command text; calls error("getEventType: Event is not valid") when invalid.
    std::string getActionCommand() const;
    /// "GActionEvent:ACTION_PERFORMED(command)", or "GActionEvent(?)" when invalid.
    std::string toString() const override;
};

/// A change of a window: opened, closed, activated, iconified, as one of the
/// WindowEventType codes, with the window it happened to.
///
///     GWindowEvent change;
///     waitForEvent(change);
///     if (change.getEventType() == WINDOW_CLOSED) cout << "closed" << endl;
///
/// @see GWindow, GEvent
class GWindowEvent : public GEvent {
public:
    /// An invalid event.
    GWindowEvent();
    /// A valid window event of the given type for gw.
    GWindowEvent(WindowEventType type, GWindow* gw);
    /// The window view of e: valid only when e is a valid WINDOW_EVENT.
    GWindowEvent(GEvent e);

    /// The type; calls error("getEventType: Event is not valid") when invalid.
    WindowEventType getEventType() const;
    /// The window, valid or not (null when none was given).
    GWindow* getWindow() const;
    /// "GWindowEvent:WINDOW_CLOSED(0, 0)", or "GWindowEvent(?)" when invalid.
    std::string toString() const override;
};

/// A tick of the interval timer, which startIntervalTimer sets going: one
/// TIMER_TICKED each period until stopIntervalTimer.
///
///     startIntervalTimer(100);               // ten ticks a second
///     for (int i = 0; i < 50; ++i) {
///         GTimerEvent tick;
///         waitForEvent(tick);
///         step();                            // the game's next move
///     }
///     stopIntervalTimer();
///
/// @see startIntervalTimer(), stopIntervalTimer(), GEvent
class GTimerEvent : public GEvent {
public:
    /// An invalid event.
    GTimerEvent();
    /// A valid timer event of the given type, without a window.
    explicit GTimerEvent(TimerEventType type);
    /// The timer view of e: valid only when e is a valid TIMER_EVENT.
    GTimerEvent(GEvent e);

    /// The type; calls error("getEventType: Event is not valid") when invalid.
    TimerEventType getEventType() const;
    /// "GTimerEvent:TIMER_TICKED()", or "GTimerEvent(?)" when invalid.
    std::string toString() const override;
};

/**
 * @name The event queue
 * The graphics window's mouse and key handlers and the interval timer post
 * their events into one queue, from the main thread (or, without a window
 * toolkit event loop, from the timer's own thread); the user program reads
 * them, oldest first:
 *
 *     startIntervalTimer(500);            // a TIMER_TICKED every half second
 *     GMouseEvent click;
 *     waitForClick(click);                // MOUSE_CLICKED at click.getX(), getY()
 *     GEvent e;
 *     while (getNextEvent(e)) {           // drains without blocking
 *         if (e.getEventClass() == TIMER_EVENT) blink();
 *     }
 *
 * A click is a release within one pixel (in each direction) of the press
 * and less than 500 ms after it, with no other mouse event in between; it
 * arrives as MOUSE_RELEASED followed at once by MOUSE_CLICKED.
 *
 * While the graphics window has the keyboard, every key pressed posts
 * KEY_PRESSED (again at each auto-repeat), then KEY_TYPED when it types a
 * character, and KEY_RELEASED when it is let go. The key code is the typed
 * character's code (its Unicode code point; Shift+a gives 'A') or, for a key
 * that types none, its SpecialKeyCode; modifier keys alone post nothing. Every
 * blocking read first asks the current window for a repaint. Events that
 * no reader takes stay queued for the program's life.
 * @{
 */

/// Appends a copy of e to the queue and wakes a reader that waits. From any thread.
void postEvent(GEvent e);

/// Waits until the queue holds an event and takes the oldest into e.
void waitForEvent(GEvent& e);
/// Waits for the oldest mouse event; events of other classes met first are dropped.
void waitForEvent(GMouseEvent& e);
/// Waits for the oldest key event; events of other classes met first are dropped.
void waitForEvent(GKeyEvent& e);
/// Waits for the oldest action event; events of other classes met first are dropped.
void waitForEvent(GActionEvent& e);
/// Waits for the oldest window event; events of other classes met first are dropped.
void waitForEvent(GWindowEvent& e);

/// Waits for a MOUSE_CLICKED event, dropping every other event met first.
void waitForClick();
/// Waits for a MOUSE_CLICKED event and stores it in e, dropping every other event met first.
void waitForClick(GMouseEvent& e);

/// Takes the oldest event into e and returns true, or returns false at once
/// when the queue is empty.
bool getNextEvent(GEvent& e);
/// Drops events until the oldest mouse event, takes it into e and returns
/// true; false (with the queue emptied) when there is none.
bool getNextEvent(GMouseEvent& e);
/// As getNextEvent(GMouseEvent&), for key events.
bool getNextEvent(GKeyEvent& e);
/// As getNextEvent(GMouseEvent&), for action events.
bool getNextEvent(GActionEvent& e);
/// As getNextEvent(GMouseEvent&), for window events.
bool getNextEvent(GWindowEvent& e);

/// Starts the interval timer, replacing one that runs: a GTimerEvent
/// (TIMER_TICKED) every `milliseconds` until stopIntervalTimer, the first one
/// `milliseconds` after the start. Periods are whole milliseconds (a positive
/// period below one millisecond counts as one); a period of 0 ticks once, at
/// once. Errors: "startIntervalTimer: Illegal interval" for a negative or
/// non-numeric period.
void startIntervalTimer(double milliseconds);
/// As startIntervalTimer(milliseconds), but stops by itself after `count`
/// ticks when count is greater than 0, after one tick when count is 0, and
/// never when count is negative.
void startIntervalTimer(double milliseconds, int count);
/// Stops the interval timer; no tick arrives after it returns (ticks already
/// queued stay). Does nothing when no timer runs.
void stopIntervalTimer();
/// @}
/// @}

#endif
