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
 * may still post then). A queue that grew past kEventsKept events gives its
 * memory back when it drains.
 *
 * Shared state: the queue, its peak and waitingForQueue, under
 * eventQueueLock, touched by every thread; lastMouseEvent, the click rule's
 * memory, confined to the thread that delivers mouse input (the main
 * thread).
 */
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <utility>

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

// A queue that held more events than this at once is made anew when it
// drains, since its ring keeps the largest size it ever had.
const int kEventsKept = 1024;

struct EventQueue {
    std::mutex eventQueueLock;
    Queue<GEvent> events;     // under eventQueueLock
    int peak = 0;             // the most events held since the ring was made; under the lock
    int waitingForQueue = 0;  // readers that wait; under eventQueueLock
    BinarySemaphore eventQueueSema;
};

EventQueue& queue() {
    static auto* made = new EventQueue;
    return *made;
}

// The last mouse event the handler produced, for click recognition; main
// thread only.
GMouseEvent lastMouseEvent;

bool isClick(const GMouseEvent& e) {
    if (!lastMouseEvent) return false;
    if (lastMouseEvent.getEventType() != MOUSE_PRESSED) return false;
    if (e.getEventType() != MOUSE_RELEASED) return false;
    if (std::fabs(e.getX() - lastMouseEvent.getX()) >= 2) return false;
    if (std::fabs(e.getY() - lastMouseEvent.getY()) >= 2) return false;
    return e.getEventTime() - lastMouseEvent.getEventTime() < 500;
}

// The oldest event, taken out; the queue's memory goes back when this
// drains a queue that had grown. Call with eventQueueLock held and the
// queue not empty.
GEvent takeOldest(EventQueue& q) {
    GEvent oldest = q.events.dequeue();
    if (q.events.isEmpty() && q.peak > kEventsKept) {
        q.events.clear();
        q.peak = 0;
    }
    return oldest;
}

// Waits, with the lock held by hold, until the queue holds an event.
void waitUntilQueued(std::unique_lock<std::mutex>& hold) {
    EventQueue& q = queue();
    while (q.events.isEmpty()) {
        ++q.waitingForQueue;
        hold.unlock();
        q.eventQueueSema.wait();
        hold.lock();
        --q.waitingForQueue;
    }
}

// The blocking read of one class: events of other classes are dropped.
template <typename View>
void waitForEventOf(EventClassType eventClass, View& e) {
    while (true) {
        GEvent next;
        waitForEvent(next);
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

}  // namespace

void postMouseEvent(const GMouseEvent& e) {
    postEvent(e);
    if (isClick(e)) postEvent(GMouseEvent(MOUSE_CLICKED, e.getWindow(), e.getX(), e.getY()));
    lastMouseEvent = e;
}

void postKeyStroke(const KeyStroke& stroke) {
    GWindow* window = currentWindow;
    if (stroke.direction == KeyStroke::Release) {
        postEvent(GKeyEvent(KEY_RELEASED, window, stroke.key));
        return;
    }
    postEvent(GKeyEvent(KEY_PRESSED, window, stroke.key));
    if (stroke.typesCharacter) postEvent(GKeyEvent(KEY_TYPED, window, stroke.key));
}

void postEvent(GEvent e) {
    EventQueue& q = queue();
    bool wake;
    {
        std::lock_guard<std::mutex> hold(q.eventQueueLock);
        q.events.enqueue(std::move(e));
        q.peak = std::max(q.peak, q.events.size());
        wake = q.waitingForQueue > 0;
    }
    if (wake) q.eventQueueSema.signal();
}

void waitForEvent(GEvent& e) {
    repaint();
    EventQueue& q = queue();
    std::unique_lock<std::mutex> hold(q.eventQueueLock);
    waitUntilQueued(hold);
    GEvent next = takeOldest(q);
    bool passOn = !q.events.isEmpty() && q.waitingForQueue > 0;
    hold.unlock();
    if (passOn) q.eventQueueSema.signal();
    e = next;
}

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
        waitForEvent(e);
    } while (e.getEventType() != MOUSE_CLICKED);
}

bool getNextEvent(GEvent& e) {
    EventQueue& q = queue();
    std::unique_lock<std::mutex> hold(q.eventQueueLock);
    if (q.events.isEmpty()) return false;
    GEvent next = takeOldest(q);
    hold.unlock();
    e = next;
    return true;
}

bool getNextEvent(GMouseEvent& e) { return getNextEventOf(MOUSE_EVENT, e); }

bool getNextEvent(GKeyEvent& e) { return getNextEventOf(KEY_EVENT, e); }

bool getNextEvent(GActionEvent& e) { return getNextEventOf(ACTION_EVENT, e); }

bool getNextEvent(GWindowEvent& e) { return getNextEventOf(WINDOW_EVENT, e); }
