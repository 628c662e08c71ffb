/*
 * geventqueue.cpp - the graphics window's event queue, the waits on it and
 * the click rule, and the records of a key stroke. Free of the window
 * toolkit: the input handlers (gplatform-input.cpp) and the interval timer
 * post here from their threads, the user program's thread reads.
 *
 * | Service                  | Here                                                     |
 * |--------------------------|----------------------------------------------------------|
 * | eventQueueLock           | a Mutex (private/lockorderpriv.h, below the timer's      |
 * |                          | locks), constant-initialised and never destroyed         |
 * | eventQueueSema           | a semaphore of count 0 or 1 (a leaf lock and a condition |
 * |                          | variable), made at first use with the queue              |
 * | clicks                   | a release within 2 pixels of the press before it, less   |
 * |                          | than 500 ms later, adds MOUSE_CLICKED after the release  |
 * | key strokes              | a press posts KEY_PRESSED, then KEY_TYPED when it types  |
 * |                          | a character; a release KEY_RELEASED                      |
 * | event time stamps        | the monotonic clock, in milliseconds (gevents)           |
 * | an idle program          | scriptclock.cpp, told under eventQueueLock whenever a    |
 * |                          | reader starts to wait on the empty queue                 |
 * | batches (EventBatch)     | a thread's own Queue of the events it made, one time     |
 * |                          | stamp for 64, handed over whole after what the queue     |
 * |                          | holds: in place of the queue's Queue when that is empty  |
 * |                          | (a swap of the two under eventQueueLock), else queued    |
 * |                          | behind it, to be read after it: when 512 are made and    |
 * |                          | a reader has found the queue empty since the last        |
 * |                          | hand-over (or waits since before the batch), when 65,536 |
 * |                          | are made, and when the batch ends                        |
 * | a reader and the script  | a reader that finds the queue empty while the event      |
 * |                          | script runs looks again for some microseconds before it  |
 * |                          | sleeps                                                   |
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
 * ring while bursts that large come at least once a second, and gives the
 * memory back at a drain after that.
 *
 * The event script makes its events much as a person's are made, but
 * faster than a program reads them: a batch makes them in a Queue of its
 * own, without the lock, and hands that Queue over whole, in place of the
 * event queue's when that is empty and behind it otherwise, so that the
 * reader takes the lock for every event and the script almost never. The click rule of a batch's
 * mouse events starts from the event queue's memory and gives its own back at each hand-over.
 *
 * Shared state, all under eventQueueLock and touched by every thread: the
 * queue (its Queue, the Queues handed over behind it, the spare), burst,
 * ringGrown, lastLargeBurst, waitingForQueue, lastMouseEvent (the click
 * rule's memory: mouse input comes from the main thread and from the event
 * script's thread), and whether input can still come (a person, the event
 * script); readerFoundEmpty is written under the lock and read by
 * batches without it. A batch's own Queue belongs to its thread (and is kept
 * for the thread's next batch) until a hand-over swaps it in.
 * Whether the interval timer runs is asked before eventQueueLock is taken,
 * since the timer's lock comes first.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "error.h"
#include "gevents.h"
#include "private/geventspriv.h"
#include "private/hostpriv.h"
#include "private/lockorderpriv.h"
#include "private/scriptclockpriv.h"
#include "private/threadsafetypriv.h"
#include "queue.h"

std::atomic<GWindow*> currentWindow{nullptr};

// Constant-initialised and never destroyed: posting and reading work before
// the first window and while the program ends.
CacheLineMutex eventQueueLock;

namespace {

// A semaphore whose count is 0 or 1: a signal that finds it at 1 is lost.
class BinarySemaphore {
public:
    void signal() SUPPORTLIB_EXCLUDES(lock) {
        {
            MutexLock hold(lock);
            available = true;
        }
        ready.notify_one();
    }
    void wait() SUPPORTLIB_EXCLUDES(lock) {
        MutexLock hold(lock);
        lock.wait(ready, [this] {
            lock.assertHeld();
            return available;
        });
        available = false;
    }

private:
    Mutex lock SUPPORTLIB_LEAF_LOCK;
    std::condition_variable ready;
    bool available SUPPORTLIB_GUARDED_BY(lock) = false;
};

// A batch that a reader waits for hands its events over once it has made
// this many, so that the reader gets a long batch's events while it runs and
// the batch takes the event queue's lock once for all of them.
const int kHandOverSize = 512;

// A batch that holds this many events hands them over as when it ends, so
// that a script of long drags stays this far ahead of a program that reads:
// the events that wait are then at most the program's unread ones and this.
const int kMostHeldBack = 65536;

// How long a reader that finds the queue empty while the event script runs
// looks again before it sleeps, in rounds of kScriptWaitSpins pauses: some
// tens of microseconds in all.
const int kScriptWaitRounds = 64;
const int kScriptWaitSpins = 32;

// A batch reads the clock once for this many events: each carries the time
// at which the first of them was made.
const int kEventsPerStamp = 64;

// A queue that held more events than this at once is made anew when it
// drains, since its ring keeps the largest size it ever had.
const int kEventsKept = 1024;

// How long a ring grown past kEventsKept is kept after the last burst that
// needed it.
const auto kGrownRingKept = std::chrono::seconds(1);

// What the click rule keeps of the last mouse event posted.
struct LastMouseEvent {
    bool wasPress = false;
    double x = 0, y = 0, time = 0;
};

// The event queue and what goes with it, under eventQueueLock. Made once
// and never destroyed.
struct EventQueue {
    // Oldest first.
    std::unique_ptr<Queue<GEvent>> events SUPPORTLIB_GUARDED_BY(eventQueueLock) =
        std::make_unique<Queue<GEvent>>();
    // Batches' Queues handed over whole while events held some, in order,
    // each to be read after events; empty whenever events is.
    std::deque<std::unique_ptr<Queue<GEvent>>> later SUPPORTLIB_GUARDED_BY(eventQueueLock);
    // The last one read, empty, for a batch.
    std::unique_ptr<Queue<GEvent>> spare SUPPORTLIB_GUARDED_BY(eventQueueLock);
    // The most events held since the queue was last empty.
    int burst SUPPORTLIB_GUARDED_BY(eventQueueLock) = 0;
    // The ring was made for a burst past kEventsKept, which drained then.
    bool ringGrown SUPPORTLIB_GUARDED_BY(eventQueueLock) = false;
    std::chrono::steady_clock::time_point lastLargeBurst SUPPORTLIB_GUARDED_BY(eventQueueLock);
    int waitingForQueue SUPPORTLIB_GUARDED_BY(eventQueueLock) = 0;  // readers that wait
    LastMouseEvent lastMouseEvent SUPPORTLIB_GUARDED_BY(eventQueueLock);
    bool personGivesInput SUPPORTLIB_GUARDED_BY(eventQueueLock) = true;
    bool scriptRuns SUPPORTLIB_GUARDED_BY(eventQueueLock) = false;
    bool scriptWasGiven SUPPORTLIB_GUARDED_BY(eventQueueLock) = false;
    BinarySemaphore eventQueueSema;  // its own lock
    // Whether a reader found the queue empty since a batch last handed its
    // events over: written under eventQueueLock, read by the batches without
    // it for every event they make, and so on a cache line of its own.
    alignas(64) std::atomic<bool> readerFoundEmpty{false};

    // Whether an empty queue may still get events.
    bool inputMayCome(bool timerRuns) const SUPPORTLIB_REQUIRES(eventQueueLock) {
        return timerRuns || personGivesInput || scriptRuns;
    }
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

// Whether e completes a click with last, the mouse event before it (the
// event queue's, under eventQueueLock, or a batch's own).
bool isClick(const LastMouseEvent& last, const MouseFacts& e) {
    if (!last.wasPress) return false;
    if (e.type != MOUSE_RELEASED) return false;
    if (std::fabs(e.x - last.x) >= 2) return false;
    if (std::fabs(e.y - last.y) >= 2) return false;
    return e.time - last.time < 500;
}

// When the queue has just become empty. A ring grown past kEventsKept is
// kept while bursts that large come again within kGrownRingKept, so that
// long runs of input that follow one another do not make and free it each
// time, and given back at a drain after that, with the spare Queue, which
// may have grown as large.
void burstDrained(EventQueue& q) SUPPORTLIB_REQUIRES(eventQueueLock) {
    if (q.burst > kEventsKept) {
        q.ringGrown = true;
        q.lastLargeBurst = std::chrono::steady_clock::now();
    } else if (q.ringGrown &&
               std::chrono::steady_clock::now() - q.lastLargeBurst >= kGrownRingKept) {
        q.events->clear();
        q.spare.reset();
        q.ringGrown = false;
    }
    q.burst = 0;
}

// The oldest event, taken out. Call with the queue not empty.
GEvent takeOldest(EventQueue& q) SUPPORTLIB_REQUIRES(eventQueueLock) {
    GEvent oldest = q.events->dequeue();
    if (q.events->isEmpty() && !q.later.empty()) {
        q.spare = std::move(q.events);
        q.events = std::move(q.later.front());
        q.later.pop_front();
    }
    if (q.events->isEmpty()) burstDrained(q);
    return oldest;
}

// Adds e; true when a reader waits to be woken.
bool enqueueLocked(EventQueue& q, GEvent&& e) SUPPORTLIB_REQUIRES(eventQueueLock) {
    Queue<GEvent>& newest = q.later.empty() ? *q.events : *q.later.back();
    newest.enqueue(std::move(e));
    q.burst = std::max(q.burst, newest.size());
    return q.waitingForQueue > 0;
}

// The error of a wait that no input can end, for the wait named operation,
// after letting eventQueueLock go. Another reader that waits is woken to
// find the same.
[[noreturn]] void failForNoMoreInput(const char* operation) SUPPORTLIB_RELEASE(eventQueueLock) {
    EventQueue& q = queue();
    std::string why = q.scriptWasGiven ? "the event script has ended"
                                       : "no window on the screen and no event script";
    bool others = q.waitingForQueue > 0;
    eventQueueLock.unlock();
    if (others) q.eventQueueSema.signal();
    error(std::string(operation) + ": no more input: " + why);
}

// When a reader finds the queue empty: tells the batches, which then hand
// over what they made.
void noteFoundEmpty(EventQueue& q) SUPPORTLIB_REQUIRES(eventQueueLock) {
    q.readerFoundEmpty.store(true, std::memory_order_relaxed);
}

// Lets the processor know that this thread waits in a loop.
void relaxProcessor() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// With the queue empty while the event script runs: lets the lock go and
// takes it again, a few times, to look for the script's events before the
// reader sleeps, since a sleeping thread wakes only some tens of
// microseconds after it is woken, in which the script makes thousands.
void lookForTheScript(EventQueue& q) SUPPORTLIB_REQUIRES(eventQueueLock) {
    for (int round = 0; round < kScriptWaitRounds && q.scriptRuns && q.events->isEmpty(); ++round) {
        eventQueueLock.unlock();
        for (int i = 0; i < kScriptWaitSpins; ++i) relaxProcessor();
        eventQueueLock.lock();
        noteFoundEmpty(q);  // also for a batch that began since
    }
}

// Takes eventQueueLock and returns once the queue holds an event, with the
// lock held. Fails, the lock let go, when the queue is empty and no input
// can come. Whether the interval timer runs is asked before each taking,
// since the timer's lock comes first.
void waitUntilQueued(const char* operation) SUPPORTLIB_ACQUIRE(eventQueueLock) {
    EventQueue& q = queue();
    while (true) {
        bool timerRuns = intervalTimerRuns();
        eventQueueLock.lock();
        if (!q.events->isEmpty()) return;
        noteFoundEmpty(q);
        lookForTheScript(q);
        if (!q.events->isEmpty()) return;
        if (!q.inputMayCome(timerRuns)) failForNoMoreInput(operation);
        ++q.waitingForQueue;
        programWaitBeganLocked();
        eventQueueLock.unlock();
        q.eventQueueSema.wait();
        eventQueueLock.lock();
        --q.waitingForQueue;
        eventQueueLock.unlock();
    }
}

// waitForEvent(GEvent&) for the wait named operation.
void waitForAnyEvent(GEvent& e, const char* operation) SUPPORTLIB_EXCLUDES(eventQueueLock) {
    host().beforeBlockingRead();
    host().programTurnsToWindow();
    EventQueue& q = queue();
    waitUntilQueued(operation);
    GEvent next = takeOldest(q);
    bool passOn = !q.events->isEmpty() && q.waitingForQueue > 0;
    eventQueueLock.unlock();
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
bool getNextEventOf(EventClassType eventClass, View& e) SUPPORTLIB_EXCLUDES(eventQueueLock) {
    EventQueue& q = queue();
    MutexLock hold(eventQueueLock);
    while (!q.events->isEmpty()) {
        GEvent next = takeOldest(q);
        if (next.getEventClass() == eventClass) {
            hold.unlock();
            e = View(next);
            return true;
        }
    }
    noteFoundEmpty(q);
    hold.unlock();
    host().programTurnsToWindow();
    return false;
}

// Adds the event, and MOUSE_CLICKED after it when it is a mouse event of
// the click rule (mouse is given) that completes a click; true when a reader
// waits to be woken.
bool enqueuePostedLocked(EventQueue& q, GEvent&& event, const MouseFacts* mouse)
    SUPPORTLIB_REQUIRES(eventQueueLock) {
    bool wake = enqueueLocked(q, std::move(event));
    if (mouse == nullptr) return wake;
    if (isClick(q.lastMouseEvent, *mouse)) {
        enqueueLocked(q, GMouseEvent(MOUSE_CLICKED, mouse->window, mouse->x, mouse->y));
    }
    q.lastMouseEvent = {mouse->type == MOUSE_PRESSED, mouse->x, mouse->y, mouse->time};
    return wake;
}

// A mouse or key event of the input.
struct InputEvent {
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

// Makes input's event stamped with time and adds it as postOne does; true
// when a reader waits to be woken.
bool enqueueInputLocked(EventQueue& q, const InputEvent& input, double time)
    SUPPORTLIB_REQUIRES(eventQueueLock) {
    if (input.eventClass != MOUSE_EVENT) {
        return enqueuePostedLocked(q, MadeEvent(input, time), nullptr);
    }
    MouseFacts facts{input.type, input.x, input.y, time, input.window};
    return enqueuePostedLocked(q, MadeEvent(input, time), &facts);
}

// What the batches on a thread have made and not yet handed over: the
// events, the click rule's memory as of the last of them, and the time they
// are stamped with. The Queue stays with the thread from one batch to the
// next, so that its ring is not grown anew for each.
struct HeldBack {
    int batchDepth = 0;                     // how many EventBatch objects live on the thread
    std::unique_ptr<Queue<GEvent>> events;  // made by the thread's first batch
    LastMouseEvent lastMouseEvent;
    bool madeMouseEvents = false;  // since the last hand-over
    double time = 0;
    long made = 0;  // events made since the outermost batch began
};

thread_local HeldBack heldBack;

// Puts the events of this thread's batch after what the event queue holds,
// its Queue whole: in place of the queue's when that is empty, the batch
// then taking the queue's empty Queue for the events it makes next, else
// after the Queues the queue holds, the batch taking a new one.
void handOver() SUPPORTLIB_EXCLUDES(eventQueueLock) {
    HeldBack& held = heldBack;
    if (held.events->isEmpty()) return;
    EventQueue& q = queue();
    bool wake;
    {
        MutexLock hold(eventQueueLock);
        q.readerFoundEmpty.store(false, std::memory_order_relaxed);
        q.burst = std::max(q.burst, held.events->size());
        if (q.events->isEmpty()) {
            std::swap(q.events, held.events);
        } else {
            q.later.push_back(std::move(held.events));
            held.events = q.spare ? std::move(q.spare) : std::make_unique<Queue<GEvent>>();
        }
        if (held.madeMouseEvents) q.lastMouseEvent = held.lastMouseEvent;
        held.lastMouseEvent = q.lastMouseEvent;
        wake = q.waitingForQueue > 0;
    }
    held.madeMouseEvents = false;
    if (wake) q.eventQueueSema.signal();
}

// Makes the event of an input, and MOUSE_CLICKED after it by the click rule,
// in this thread's batch. The click rule is written out here rather than
// shared with enqueuePostedLocked, so that the batch's loop makes no call
// for it.
void makeInBatch(HeldBack& held, const InputEvent& input) {
    if (held.made++ % kEventsPerStamp == 0) held.time = eventClockNow();
    held.events->enqueue(MadeEvent(input, held.time));
    if (input.eventClass != MOUSE_EVENT) return;
    MouseFacts facts{input.type, input.x, input.y, held.time, input.window};
    if (isClick(held.lastMouseEvent, facts)) {
        InputEvent click{MOUSE_EVENT, MOUSE_CLICKED, input.window, input.x, input.y, 0};
        held.events->enqueue(MadeEvent(click, held.time));
    }
    held.lastMouseEvent = {input.type == MOUSE_PRESSED, input.x, input.y, held.time};
    held.madeMouseEvents = true;
}

// Makes the event of an input in this thread's batch, and hands what the
// batch made over once it is kHandOverSize events or more and a reader has
// found the queue empty since the last hand-over, or kMostHeldBack events.
void holdBack(const InputEvent& input) {
    HeldBack& held = heldBack;
    makeInBatch(held, input);
    if (held.events->size() < kHandOverSize) return;
    if (held.events->size() >= kMostHeldBack ||
        queue().readerFoundEmpty.load(std::memory_order_relaxed)) {
        handOver();
    }
}

// Posts an event made elsewhere, after what a batch on this thread made.
void postOne(GEvent&& event, const MouseFacts* mouse) SUPPORTLIB_EXCLUDES(eventQueueLock) {
    if (heldBack.batchDepth > 0) handOver();
    EventQueue& q = queue();
    bool wake;
    {
        MutexLock hold(eventQueueLock);
        wake = enqueuePostedLocked(q, std::move(event), mouse);
    }
    if (wake) q.eventQueueSema.signal();
}

// Posts the event of an input now, or makes it in the batch that lives on
// this thread.
void postInput(const InputEvent& input) SUPPORTLIB_EXCLUDES(eventQueueLock) {
    if (heldBack.batchDepth > 0) {
        holdBack(input);
        return;
    }
    EventQueue& q = queue();
    bool wake;
    {
        MutexLock hold(eventQueueLock);
        wake = enqueueInputLocked(q, input, eventClockNow());
    }
    if (wake) q.eventQueueSema.signal();
}

}  // namespace

EventBatch::EventBatch() {
    HeldBack& held = heldBack;
    if (held.batchDepth++ > 0) return;
    held.made = 0;
    if (held.events == nullptr) held.events = std::make_unique<Queue<GEvent>>();
    EventQueue& q = queue();
    MutexLock hold(eventQueueLock);
    held.lastMouseEvent = q.lastMouseEvent;
    // A reader that found the queue empty before the batch began counts only
    // while it still waits.
    q.readerFoundEmpty.store(q.waitingForQueue > 0, std::memory_order_relaxed);
}

EventBatch::~EventBatch() {
    HeldBack& held = heldBack;
    if (--held.batchDepth > 0) return;
    handOver();
}

void MouseEventHandler(int kind, double x, double y, bool insideContent) {
    bool known = kind == MOUSE_PRESSED || kind == MOUSE_RELEASED || kind == MOUSE_MOVED ||
                 kind == MOUSE_DRAGGED;
    if (!insideContent || !known) return;
    postInput({MOUSE_EVENT, kind, currentWindow, x, y, 0});
}

void postMouseEvent(GMouseEvent e) {
    MouseFacts facts{e.getEventType(), e.getX(), e.getY(), e.getEventTime(), e.getWindow()};
    postOne(std::move(e), &facts);
}

void postKeyStroke(const KeyStroke& stroke) {
    GWindow* window = currentWindow;
    if (stroke.direction == KeyStroke::Release) {
        postInput({KEY_EVENT, KEY_RELEASED, window, 0, 0, stroke.key});
        return;
    }
    postInput({KEY_EVENT, KEY_PRESSED, window, 0, 0, stroke.key});
    if (stroke.typesCharacter) postInput({KEY_EVENT, KEY_TYPED, window, 0, 0, stroke.key});
}

void postEvent(GEvent e) { postOne(std::move(e), nullptr); }

bool eventQueueEmptyLocked() { return queue().events->isEmpty(); }

bool readerWaitsOnEmptyQueueLocked() {
    EventQueue& q = queue();
    return q.waitingForQueue > 0 && q.events->isEmpty();
}

void setNoPersonGivesInput() {
    EventQueue& q = queue();
    MutexLock hold(eventQueueLock);
    q.personGivesInput = false;
}

void setEventScriptRunning(bool running) {
    EventQueue& q = queue();
    bool wake;
    {
        MutexLock hold(eventQueueLock);
        q.scriptRuns = running;
        q.scriptWasGiven = true;
        wake = q.waitingForQueue > 0;
    }
    if (wake) q.eventQueueSema.signal();
}

void waitForEvent(GEvent& e) { waitForAnyEvent(e, "waitForEvent"); }

int readersWaitingForEvents() {
    EventQueue& q = queue();
    MutexLock hold(eventQueueLock);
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

// A program that finds no event turns to its window (programTurnsToWindow):
// one that polls finds none soon, and one that takes events in a stream pays
// nothing for it.
bool getNextEvent(GEvent& e) {
    EventQueue& q = queue();
    MutexLock hold(eventQueueLock);
    if (q.events->isEmpty()) {
        noteFoundEmpty(q);
        hold.unlock();
        host().programTurnsToWindow();
        return false;
    }
    GEvent next = takeOldest(q);
    hold.unlock();
    e = std::move(next);
    return true;
}

bool getNextEvent(GMouseEvent& e) { return getNextEventOf(MOUSE_EVENT, e); }

bool getNextEvent(GKeyEvent& e) { return getNextEventOf(KEY_EVENT, e); }

bool getNextEvent(GActionEvent& e) { return getNextEventOf(ACTION_EVENT, e); }

bool getNextEvent(GWindowEvent& e) { return getNextEventOf(WINDOW_EVENT, e); }
