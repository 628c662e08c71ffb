/*
 * geventqueue.cpp - the graphics window's event queue, the waits on it and
 * the click rule, and the records of a key stroke. Free of the window
 * toolkit: the input handlers (gplatform-input.cpp) and the interval timer
 * post here from their threads, the user program's thread reads.
 *
 * | Service                  | Here                                                     |
 * |--------------------------|----------------------------------------------------------|
 * | eventQueueLock           | a std::mutex, made at first use and never destroyed      |
 * | eventQueueSema           | a semaphore of count 0 or 1 (mutex and condition         |
 * |                          | variable), made and kept with the lock                   |
 * | clicks                   | a release within 2 pixels of the press before it, less   |
 * |                          | than 500 ms later, adds MOUSE_CLICKED after the release  |
 * | key strokes              | a press posts KEY_PRESSED, then KEY_TYPED when it types  |
 * |                          | a character; a release KEY_RELEASED                      |
 * | event time stamps        | the monotonic clock, in milliseconds (gevents)           |
 * | an idle program          | a condition variable with eventQueueLock, told whenever  |
 * |                          | a reader starts to wait on the empty queue               |
 * | batches (EventBatch)     | a thread's own list of held-back input, made into events |
 * |                          | and posted under one hold of eventQueueLock with one     |
 * |                          | time stamp, 1,024 at most at a time                      |
 * | no more input            | once start-up says no person can give input (no window   |
 * |                          | on a screen), a wait on the empty queue with no interval |
 * |                          | timer and no event script running fails through error   |
 *
 * The queue is guarded by eventQueueLock; a reader that finds it empty
 * counts itself in waitingForQueue under the lock and then waits on
 * eventQueueSema outside it, and postEvent signals the semaphore when a
 * reader waits, so no wake-up is lost. Signals that come while the
 * semaphore is already up are one: a reader that takes an event and leaves
 * more behind while other readers wait passes the signal on, so that every
 * waiting reader gets an event when one is there. The queue is made at its
 * first use and never destroyed, so posting and reading work before the
 * first window and while the program ends (the interval timer's own thread
 * may still post then). A queue that grew past kEventsKept events keeps its
 * ring while bursts that large follow one another, and gives the memory back
 * at the first drain after a smaller burst.
 *
 * Shared state, all under eventQueueLock and touched by every thread: the
 * queue, its burst and ringGrown, waitingForQueue, lastMouseEvent (the click rule's memory:
 * mouse input comes from the main thread and from the event script's
 * thread), and whether input can still come (a person, the event script).
 * A batch's held-back input belongs to its thread alone.
 * Whether the interval timer runs is asked before eventQueueLock is taken,
 * since the timer's lock comes first.
 */
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "error.h"
#include "gevents.h"
#include "gwindow.h"
#include "private/geventspriv.h"
#include "private/gwindowpriv.h"
#include "queue.h"

namespace {

// A semaphore whose count is 0 or 1: a signal that finds it at 1 is lost.
class BinarySemaphore {
public:
    void signal() {
        {
            std::lock_guard<std::mutex> hold(lock);
            available = true;
        }
        ready.notify_one();
    }
    void wait() {
        std::unique_lock<std::mutex> hold(lock);
        ready.wait(hold, [this] { return available; });
        available = false;
    }

private:
    std::mutex lock;
    std::condition_variable ready;
    bool available = false;  // under lock
};

// The most events an EventBatch holds back before it posts them: a reader
// waiting on the empty queue waits for no more than these.
const size_t kLargestBatch = 1024;

// A queue that held more events than this at once is made anew when it
// drains, since its ring keeps the largest size it ever had.
const int kEventsKept = 1024;

// What the click rule keeps of the last mouse event posted.
struct LastMouseEvent {
    bool wasPress = false;
    double x = 0, y = 0, time = 0;
};

struct EventQueue {
    std::mutex eventQueueLock;
    Queue<GEvent> events;           // under eventQueueLock
    int burst = 0;                  // the most events held since it was last empty; under the lock
    bool ringGrown = false;         // the ring was made for a burst past kEventsKept; under the lock
    int waitingForQueue = 0;        // readers that wait; under eventQueueLock
    LastMouseEvent lastMouseEvent;  // under eventQueueLock
    bool personGivesInput = true;   // under eventQueueLock
    bool scriptRuns = false;        // under eventQueueLock
    bool scriptWasGiven = false;    // under eventQueueLock
    std::condition_variable idle;   // with eventQueueLock: a reader started to wait
    BinarySemaphore eventQueueSema;

    // With eventQueueLock held: whether an empty queue may still get events.
    bool inputMayCome(bool timerRuns) const { return timerRuns || personGivesInput || scriptRuns; }
};

EventQueue& queue() {
    static auto* made = new EventQueue;
    return *made;
}

// A mouse event as the click rule sees it.
struct MouseFacts {
    int type;
    double x, y, time;
    GWindow* window;
};

// With eventQueueLock held: e completes a click with the mouse event before it.
bool isClick(const LastMouseEvent& last, const MouseFacts& e) {
    if (!last.wasPress) return false;
    if (e.type != MOUSE_RELEASED) return false;
    if (std::fabs(e.x - last.x) >= 2) return false;
    if (std::fabs(e.y - last.y) >= 2) return false;
    return e.time - last.time < 500;
}

// With eventQueueLock held, when the queue has just become empty: a grown
// ring is kept for the next burst as large, and given back after a smaller
// one, so that long runs of input that follow one another do not make and
// free it each time.
void burstDrained(EventQueue& q) {
    if (q.burst > kEventsKept) {
        q.ringGrown = true;
    } else if (q.ringGrown) {
        q.events.clear();
        q.ringGrown = false;
    }
    q.burst = 0;
}

// The oldest event, taken out. Call with eventQueueLock held and the queue
// not empty.
GEvent takeOldest(EventQueue& q) {
    GEvent oldest = q.events.dequeue();
    if (q.events.isEmpty()) burstDrained(q);
    return oldest;
}

// Adds e, with eventQueueLock held; true when a reader waits to be woken.
bool enqueueLocked(EventQueue& q, GEvent&& e) {
    q.events.enqueue(std::move(e));
    q.burst = std::max(q.burst, q.events.size());
    return q.waitingForQueue > 0;
}

// The error of a wait that no input can end, for the wait named operation.
// Another reader that waits is woken to find the same.
[[noreturn]] void failForNoMoreInput(std::unique_lock<std::mutex>& hold, const char* operation) {
    EventQueue& q = queue();
    std::string why = q.scriptWasGiven ? "the event script has ended"
                                       : "no window on the screen and no event script";
    bool others = q.waitingForQueue > 0;
    hold.unlock();
    if (others) q.eventQueueSema.signal();
    error(std::string(operation) + ": no more input: " + why);
}

// Takes the lock with hold and returns once the queue holds an event, with
// the lock held. Fails when the queue is empty and no input can come.
void waitUntilQueued(std::unique_lock<std::mutex>& hold, const char* operation) {
    EventQueue& q = queue();
    while (true) {
        bool timerRuns = intervalTimerRuns();
        hold.lock();
        if (!q.events.isEmpty()) return;
        if (!q.inputMayCome(timerRuns)) failForNoMoreInput(hold, operation);
        ++q.waitingForQueue;
        q.idle.notify_all();
        hold.unlock();
        q.eventQueueSema.wait();
        hold.lock();
        --q.waitingForQueue;
        hold.unlock();
    }
}

// waitForEvent(GEvent&) for the wait named operation.
void waitForAnyEvent(GEvent& e, const char* operation) {
    repaint();
    EventQueue& q = queue();
    std::unique_lock<std::mutex> hold(q.eventQueueLock, std::defer_lock);
    waitUntilQueued(hold, operation);
    GEvent next = takeOldest(q);
    bool passOn = !q.events.isEmpty() && q.waitingForQueue > 0;
    hold.unlock();
    if (passOn) q.eventQueueSema.signal();
    e = std::move(next);
}

// The blocking read of one class: events of other classes are dropped.
template <typename View>
void waitForEventOf(EventClassType eventClass, View& e, const char* operation = "waitForEvent") {
    while (true) {
        GEvent next;
        waitForAnyEvent(next, operation);
        if (next.getEventClass() == eventClass) {
            e = View(next);
            return;
        }
    }
}

// The non-blocking read of one class: drops events of other classes until one
// of the class is found or the queue is empty.
template <typename View>
bool getNextEventOf(EventClassType eventClass, View& e) {
    EventQueue& q = queue();
    std::unique_lock<std::mutex> hold(q.eventQueueLock);
    while (!q.events.isEmpty()) {
        GEvent next = takeOldest(q);
        if (next.getEventClass() == eventClass) {
            hold.unlock();
            e = View(next);
            return true;
        }
    }
    return false;
}

// With eventQueueLock held: adds the event, and MOUSE_CLICKED after it when
// it is a mouse event of the click rule (mouse is given) that completes a
// click; true when a reader waits to be woken.
bool enqueuePostedLocked(EventQueue& q, GEvent&& event, const MouseFacts* mouse) {
    bool wake = enqueueLocked(q, std::move(event));
    if (mouse == nullptr) return wake;
    if (isClick(q.lastMouseEvent, *mouse)) {
        enqueueLocked(q, GMouseEvent(MOUSE_CLICKED, mouse->window, mouse->x, mouse->y));
    }
    q.lastMouseEvent = {mouse->type == MOUSE_PRESSED, mouse->x, mouse->y, mouse->time};
    return wake;
}

// A mouse or key event of the input, not made yet: a batch holds these back
// and makes them when it posts them.
struct InputEvent {
    InputEvent(EventClassType eventClass, int type, GWindow* window, double x, double y, int key)
        : eventClass(eventClass), type(type), window(window), x(x), y(y), key(key) {}

    EventClassType eventClass;  // MOUSE_EVENT or KEY_EVENT
    int type;
    GWindow* window;
    double x, y;  // a mouse event's position
    int key;      // a key event's code
};

// The event of an input, stamped with time.
class MadeEvent : public GEvent {
public:
    MadeEvent(const InputEvent& input, double time) {
        makeTyped(input.eventClass, input.type, input.window, time);
        x = input.x;
        y = input.y;
        keyChar = input.key;
    }
};

// With eventQueueLock held: makes input's event stamped with time and adds
// it as postOne does; true when a reader waits to be woken.
bool enqueueInputLocked(EventQueue& q, const InputEvent& input, double time) {
    if (input.eventClass != MOUSE_EVENT) return enqueuePostedLocked(q, MadeEvent(input, time), nullptr);
    MouseFacts facts{input.type, input.x, input.y, time, input.window};
    return enqueuePostedLocked(q, MadeEvent(input, time), &facts);
}

// How many EventBatch objects live on this thread, and the input they hold
// back, in the order given.
thread_local int batchDepth = 0;
thread_local std::vector<InputEvent> heldBack;

// Makes and posts the input held back, in order, under one hold of the lock,
// with one time and one wake-up.
void postHeldBack() {
    if (heldBack.empty()) return;
    EventQueue& q = queue();
    bool wake = false;
    {
        std::lock_guard<std::mutex> hold(q.eventQueueLock);
        double now = eventClockNow();
        for (const InputEvent& input : heldBack) wake |= enqueueInputLocked(q, input, now);
    }
    heldBack.clear();
    if (wake) q.eventQueueSema.signal();
}

// Posts an event made elsewhere, after what a batch on this thread holds back.
void postOne(GEvent&& event, const MouseFacts* mouse) {
    postHeldBack();
    EventQueue& q = queue();
    bool wake;
    {
        std::lock_guard<std::mutex> hold(q.eventQueueLock);
        wake = enqueuePostedLocked(q, std::move(event), mouse);
    }
    if (wake) q.eventQueueSema.signal();
}

// Posts the event of an input now, or holds it back while a batch lives on
// this thread.
void postInput(EventClassType eventClass, int type, GWindow* window, double x, double y,
               int key) {
    if (batchDepth > 0) {
        heldBack.emplace_back(eventClass, type, window, x, y, key);
        if (heldBack.size() == kLargestBatch) postHeldBack();
        return;
    }
    EventQueue& q = queue();
    bool wake;
    {
        std::lock_guard<std::mutex> hold(q.eventQueueLock);
        wake = enqueueInputLocked(q, {eventClass, type, window, x, y, key}, eventClockNow());
    }
    if (wake) q.eventQueueSema.signal();
}

}  // namespace

EventBatch::EventBatch() { ++batchDepth; }

EventBatch::~EventBatch() {
    if (--batchDepth == 0) postHeldBack();
}

void MouseEventHandler(int kind, double x, double y, bool insideContent) {
    bool known = kind == MOUSE_PRESSED || kind == MOUSE_RELEASED || kind == MOUSE_MOVED ||
                 kind == MOUSE_DRAGGED;
    if (!insideContent || !known) return;
    postInput(MOUSE_EVENT, kind, currentWindow, x, y, 0);
}

void postMouseEvent(GMouseEvent e) {
    MouseFacts facts{e.getEventType(), e.getX(), e.getY(), e.getEventTime(), e.getWindow()};
    postOne(std::move(e), &facts);
}

void postKeyStroke(const KeyStroke& stroke) {
    GWindow* window = currentWindow;
    if (stroke.direction == KeyStroke::Release) {
        postInput(KEY_EVENT, KEY_RELEASED, window, 0, 0, stroke.key);
        return;
    }
    postInput(KEY_EVENT, KEY_PRESSED, window, 0, 0, stroke.key);
    if (stroke.typesCharacter) postInput(KEY_EVENT, KEY_TYPED, window, 0, 0, stroke.key);
}

void postEvent(GEvent e) { postOne(std::move(e), nullptr); }

void waitUntilProgramIdle() {
    EventQueue& q = queue();
    std::unique_lock<std::mutex> hold(q.eventQueueLock);
    q.idle.wait(hold, [&q] { return q.waitingForQueue > 0 && q.events.isEmpty(); });
}

void setNoPersonGivesInput() {
    EventQueue& q = queue();
    std::lock_guard<std::mutex> hold(q.eventQueueLock);
    q.personGivesInput = false;
}

void setEventScriptRunning(bool running) {
    EventQueue& q = queue();
    bool wake;
    {
        std::lock_guard<std::mutex> hold(q.eventQueueLock);
        q.scriptRuns = running;
        q.scriptWasGiven = true;
        wake = q.waitingForQueue > 0;
    }
    if (wake) q.eventQueueSema.signal();
}

void waitForEvent(GEvent& e) { waitForAnyEvent(e, "waitForEvent"); }

int readersWaitingForEvents() {
    EventQueue& q = queue();
    std::lock_guard<std::mutex> hold(q.eventQueueLock);
    return q.waitingForQueue;
}

void waitForEvent(GMouseEvent& e) { waitForEventOf(MOUSE_EVENT, e); }

void waitForEvent(GKeyEvent& e) { waitForEventOf(KEY_EVENT, e); }

void waitForEvent(GActionEvent& e) { waitForEventOf(ACTION_EVENT, e); }

void waitForEvent(GWindowEvent& e) { waitForEventOf(WINDOW_EVENT, e); }

void waitForClick() {
    GMouseEvent e;
    waitForClick(e);
}

void waitForClick(GMouseEvent& e) {
    do {
        waitForEventOf(MOUSE_EVENT, e, "waitForClick");
    } while (e.getEventType() != MOUSE_CLICKED);
}

bool getNextEvent(GEvent& e) {
    EventQueue& q = queue();
    std::unique_lock<std::mutex> hold(q.eventQueueLock);
    if (q.events.isEmpty()) return false;
    GEvent next = takeOldest(q);
    hold.unlock();
    e = std::move(next);
    return true;
}

bool getNextEvent(GMouseEvent& e) { return getNextEventOf(MOUSE_EVENT, e); }

bool getNextEvent(GKeyEvent& e) { return getNextEventOf(KEY_EVENT, e); }

bool getNextEvent(GActionEvent& e) { return getNextEventOf(ACTION_EVENT, e); }

bool getNextEvent(GWindowEvent& e) { return getNextEventOf(WINDOW_EVENT, e); }
