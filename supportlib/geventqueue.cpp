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
 * The queue is guarded by eventQueueLock; a reader that finds it empty sets
 * waitingForQueue under the lock and then waits on eventQueueSema outside it,
 * and postEvent signals the semaphore when it finds the flag set, so no
 * wake-up is lost. The queue is made at its first use and never destroyed,
 * so posting and reading work before the first window and while the program
 * ends (the interval timer's own thread may still post then).
 *
 * Shared state: the queue and waitingForQueue, under eventQueueLock, touched
 * by every thread; lastMouseEvent, the click rule's memory, confined to the
 * thread that delivers mouse input (the main thread).
 */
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

struct EventQueue {
    std::mutex eventQueueLock;
    Queue<GEvent> events;          // under eventQueueLock
    bool waitingForQueue = false;  // under eventQueueLock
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

// Waits, with the lock held by hold, until the queue holds an event.
void waitUntilQueued(std::unique_lock<std::mutex>& hold) {
    EventQueue& q = queue();
    while (q.events.isEmpty()) {
        q.waitingForQueue = true;
        hold.unlock();
        q.eventQueueSema.wait();
        hold.lock();
        q.waitingForQueue = false;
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
        GEvent next = q.events.dequeue();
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
        wake = q.waitingForQueue;
    }
    if (wake) q.eventQueueSema.signal();
}

void waitForEvent(GEvent& e) {
    repaint();
    EventQueue& q = queue();
    std::unique_lock<std::mutex> hold(q.eventQueueLock);
    waitUntilQueued(hold);
    GEvent next = q.events.dequeue();
    hold.unlock();
    e = next;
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
    GEvent next = q.events.dequeue();
    hold.unlock();
    e = next;
    return true;
}

bool getNextEvent(GMouseEvent& e) { return getNextEventOf(MOUSE_EVENT, e); }

bool getNextEvent(GKeyEvent& e) { return getNextEventOf(KEY_EVENT, e); }

bool getNextEvent(GActionEvent& e) { return getNextEventOf(ACTION_EVENT, e); }

bool getNextEvent(GWindowEvent& e) { return getNextEventOf(WINDOW_EVENT, e); }
