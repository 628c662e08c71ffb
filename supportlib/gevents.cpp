/*
 * Builds, converts and prints the event records that a program reads. A typed constructor fills
 * the shared GEvent fields through makeTyped, which takes its stamp from eventClockNow; the record
 * can then travel as a plain GEvent. A view's conversion constructor passes it to convertFrom,
 * which sets the valid flag that checked getters and the views' toString test first. The clock is
 * process-wide state: steady time until useScriptTime is called, then the value last given to
 * setScriptTimeNow.
 */
#include "gevents.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <locale>
#include <sstream>
#include <utility>
#include <vector>

#include "error.h"
#include "private/geventspriv.h"
#include "private/scriptclockpriv.h"

namespace {

// Each table is indexed by the type code, so its order must match the enumeration's values:
// windowTypeNames[1] must be WINDOW_CLOSED because that code is 1.
const std::vector<const char*> mouseTypeNames = {"MOUSE_PRESSED", "MOUSE_RELEASED", "MOUSE_CLICKED",
                                                 "MOUSE_MOVED", "MOUSE_DRAGGED"};
const std::vector<const char*> keyTypeNames = {"KEY_PRESSED", "KEY_RELEASED", "KEY_TYPED"};
const std::vector<const char*> windowTypeNames = {
    "WINDOW_ACTIVATED",   "WINDOW_CLOSED",    "WINDOW_CLOSING", "WINDOW_DEACTIVATED",
    "WINDOW_DEICONIFIED", "WINDOW_ICONIFIED", "WINDOW_OPENED"};

// The name of a type code, or nothing for a code outside the enumeration.
std::string typeName(const std::vector<const char*>& names, int code) {
    // The size is cast to int so that the comparison stays signed, and the test for a negative
    // code comes before the table is indexed.
    return (code >= 0 && code < int(names.size())) ? names[code] : "";
}

// "<prefix><type name>(x, y)" with the numbers in the default stream format.
std::string positionText(const char* prefix, const std::string& name, double x, double y) {
    // A new stream starts with the program's global locale, which could group digits or use a
    // decimal comma, so the classic one is set before anything is written. The default precision
    // keeps six significant digits: 20.5 prints as 20.5, but 1234567 as 1.23457e+06.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << prefix << name << "(" << x << ", " << y << ")";
    return out.str();
}

// A character between "('" and "')": itself when printable, otherwise a
// backslash and the octal of its signed 8-bit value taken as 32 bits.
// The UTF-8 bytes of a Unicode code point (not a surrogate, at most 0x10FFFF).
std::string utf8Of(int code) {
    // The cast to char lets the braced returns below build a string from a list of bytes; a plain
    // int there would be a narrowing error.
    auto byte = [](int value) { return char(value); };
    if (code < 0x80) return std::string(1, byte(code));
    // Shifts bind tighter than & and |, so the lead byte takes the bits above the low six. For 233
    // (0xE9) that gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    if (code < 0x800) return {byte(0xC0 | code >> 6), byte(0x80 | (code & 0x3F))};
    if (code < 0x10000) {
        return {byte(0xE0 | code >> 12), byte(0x80 | (code >> 6 & 0x3F)),
                byte(0x80 | (code & 0x3F))};
    }
    return {byte(0xF0 | code >> 18), byte(0x80 | (code >> 12 & 0x3F)),
            byte(0x80 | (code >> 6 & 0x3F)), byte(0x80 | (code & 0x3F))};
}

// The range runs from 256 to 286 and relies on the enumeration having no gaps. Characters with
// these same code points can't be told from the keys, so they are treated as keys.
bool isSpecialKey(int code) { return code >= ESCAPE_KEY && code <= F15_KEY; }

// A character that a key types, shown as text: printable ASCII and every
// code point from 128 on but the special keys' codes and the surrogates.
bool showsAsText(int code) {
    bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return (code >= 32 && code <= 126) ||
           (code >= 128 && code <= 0x10FFFF && !surrogate && !isSpecialKey(code));
}

// A key's code quoted: the character it types, else its code in octal (0
// for a negative code).
std::string quotedKey(int code) {
    if (showsAsText(code)) return "('" + utf8Of(code) + "')";
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Octal output prints a negative int as its unsigned bit pattern, so std::max turns it into 0
    // first. Code 27 gives ('\33').
    out << "('\\" << std::oct << std::max(code, 0) << "')";
    return out.str();
}

}  // namespace

GEvent::GEvent()
    : eventClass(NULL_EVENT),
      eventType(0),
      modifiers(0),
      eventTime(0.0),
      valid(false),
      window(nullptr),
      x(0.0),
      y(0.0),
      keyChar(0) {}

int GEvent::getEventClass() const { return eventClass; }

double GEvent::getEventTime() const { return eventTime; }

int GEvent::getModifiers() const { return 0; }

GEvent::operator bool() const { return valid; }

// Called on a plain GEvent, this copies the record into the view its class code names and lets
// that view's override write the text. Each subclass must therefore override toString, or the call
// would come back here without end.
std::string GEvent::toString() const {
    switch (eventClass) {
        case NULL_EVENT:
            return "GEvent(NULL)";
        case WINDOW_EVENT:
            return GWindowEvent(*this).toString();
        case ACTION_EVENT:
            return GActionEvent(*this).toString();
        case TIMER_EVENT:
            return GTimerEvent(*this).toString();
        case MOUSE_EVENT:
            return GMouseEvent(*this).toString();
        case KEY_EVENT:
            return GKeyEvent(*this).toString();
        default:
            return "GEvent(?)";
    }
}

void GEvent::makeTyped(EventClassType cls, int type, GWindow* gw) {
    makeTyped(cls, type, gw, eventClockNow());
}

namespace {

// Relaxed loads are enough for these two because no other data is published through them. The
// script clock reads 0 until setScriptTimeNow is first called.
std::atomic<bool> scriptTime{false};
std::atomic<double> scriptNow{0};

}  // namespace

void useScriptTime() { scriptTime = true; }

bool scriptTimeIsOn() { return scriptTime.load(std::memory_order_relaxed); }

double scriptTimeNow() { return scriptNow.load(std::memory_order_relaxed); }

void setScriptTimeNow(double milliseconds) { scriptNow = milliseconds; }

// The two clocks have different origins, so a stamp taken before useScriptTime can't be subtracted
// from one taken after it.
double eventClockNow() {
    if (scriptTimeIsOn()) return scriptTimeNow();
    auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(sinceStart).count();
}

// Expects a freshly constructed target: on a mismatch it returns before copying anything, so the
// other fields keep what the constructors gave them. A field added to GEvent must be copied here
// too, or it is lost in conversion.
void GEvent::convertFrom(const GEvent& e, EventClassType cls) {
    valid = e.valid && e.eventClass == cls;
    if (!valid) return;
    eventClass = e.eventClass;
    eventType = e.eventType;
    modifiers = e.modifiers;
    eventTime = e.eventTime;
    if (cls != TIMER_EVENT) window = e.window;
    if (cls == MOUSE_EVENT) {
        x = e.x;
        y = e.y;
    }
    if (cls == KEY_EVENT) keyChar = e.keyChar;
    if (cls == ACTION_EVENT) actionCommand = e.actionCommand;
}

// All the views' getEventType calls come through here, so they report an invalid event with the
// same text.
int GEvent::checkedType() const {
    requireValid("getEventType");
    return eventType;
}

void GEvent::requireValid(const char* operation) const {
    if (!valid) error(std::string(operation) + ": Event is not valid");
}

GMouseEvent::GMouseEvent() = default;

GMouseEvent::GMouseEvent(MouseEventType type, GWindow* gw, double x, double y) {
    makeTyped(MOUSE_EVENT, type, gw);
    this->x = x;
    this->y = y;
}

GMouseEvent::GMouseEvent(GEvent e) { convertFrom(e, MOUSE_EVENT); }

MouseEventType GMouseEvent::getEventType() const { return MouseEventType(checkedType()); }

GWindow* GMouseEvent::getWindow() const { return window; }

double GMouseEvent::getX() const {
    requireValid("getX");
    return x;
}

double GMouseEvent::getY() const {
    requireValid("getY");
    return y;
}

std::string GMouseEvent::toString() const {
    if (!valid) return "GMouseEvent(?)";
    return positionText("GMouseEvent:", typeName(mouseTypeNames, eventType), x, y);
}

GKeyEvent::GKeyEvent() = default;

GKeyEvent::GKeyEvent(KeyEventType type, GWindow* gw, int keyChar) {
    makeTyped(KEY_EVENT, type, gw);
    this->keyChar = keyChar;
}

GKeyEvent::GKeyEvent(GEvent e) {
    // Set before the conversion because convertFrom leaves the class alone on a mismatch. An
    // invalid key view copied into a GEvent thus prints "GKeyEvent(?)", where the other views'
    // would print "GEvent(NULL)".
    eventClass = KEY_EVENT;
    convertFrom(e, KEY_EVENT);
}

KeyEventType GKeyEvent::getEventType() const { return KeyEventType(checkedType()); }

GWindow* GKeyEvent::getWindow() const { return window; }

char GKeyEvent::getChar() const {
    requireValid("getChar");
    // Without the range test a special key would be cut to its low byte: LEFT_ARROW_KEY, 264,
    // would come out as character 8.
    return (keyChar >= 0 && keyChar <= 255) ? char(keyChar) : 0;
}

int GKeyEvent::getKey() const {
    requireValid("getKey");
    return keyChar;
}

std::string GKeyEvent::toString() const {
    if (!valid) return "GKeyEvent(?)";
    return "GKeyEvent:" + typeName(keyTypeNames, eventType) + quotedKey(keyChar);
}

GActionEvent::GActionEvent() = default;

GActionEvent::GActionEvent(ActionEventType type, GWindow* gw, std::string actionCommand) {
    makeTyped(ACTION_EVENT, type, gw);
    this->actionCommand = std::move(actionCommand);
}

GActionEvent::GActionEvent(GEvent e) { convertFrom(e, ACTION_EVENT); }

ActionEventType GActionEvent::getEventType() const { return ActionEventType(checkedType()); }

GWindow* GActionEvent::getWindow() const { return window; }

std::string GActionEvent::getActionCommand() const {
    // This getter reports an invalid event under the name getEventType.
    requireValid("getEventType");
    return actionCommand;
}

std::string GActionEvent::toString() const {
    if (!valid) return "GActionEvent(?)";
    return "GActionEvent:ACTION_PERFORMED(" + actionCommand + ")";
}

GWindowEvent::GWindowEvent() = default;

GWindowEvent::GWindowEvent(WindowEventType type, GWindow* gw) { makeTyped(WINDOW_EVENT, type, gw); }

GWindowEvent::GWindowEvent(GEvent e) { convertFrom(e, WINDOW_EVENT); }

WindowEventType GWindowEvent::getEventType() const { return WindowEventType(checkedType()); }

GWindow* GWindowEvent::getWindow() const { return window; }

std::string GWindowEvent::toString() const {
    if (!valid) return "GWindowEvent(?)";
    // Neither the constructors nor convertFrom set a position for a window event, so x and y print
    // as 0.
    return positionText("GWindowEvent:", typeName(windowTypeNames, eventType), x, y);
}

GTimerEvent::GTimerEvent() = default;

GTimerEvent::GTimerEvent(TimerEventType type) { makeTyped(TIMER_EVENT, type, nullptr); }

GTimerEvent::GTimerEvent(GEvent e) { convertFrom(e, TIMER_EVENT); }

TimerEventType GTimerEvent::getEventType() const { return TimerEventType(checkedType()); }

std::string GTimerEvent::toString() const {
    if (!valid) return "GTimerEvent(?)";
    return "GTimerEvent:TIMER_TICKED()";
}
