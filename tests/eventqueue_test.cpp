// The event queue, the mouse handler's click logic and the interval timer.
// The timer runs in both of its homes: its own thread (the caller is the
// main thread, as in plain mode) and the main thread's event loop (the
// caller is another thread while the main thread runs the loop, as in
// console mode).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catchable.h"
#include "gevents.h"
#include "heapusage.h"
#include "mainthread.h"
#include "private/geventspriv.h"
#include "private/gintervaltimerpriv.h"
#include "private/hostpriv.h"

namespace {

using Clock = std::chrono::steady_clock;

double nowMilliseconds() {
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

// The texts of the events in the queue, which it empties.
std::vector<std::string> drainQueue() {
    std::vector<std::string> texts;
    GEvent e;
    while (getNextEvent(e)) texts.push_back(e.toString());
    return texts;
}

// Leaves the queue empty, the timer stopped and the last mouse event one
// that starts no click.
class EventQueue : public CatchableErrors {
protected:
    void SetUp() override {
        CatchableErrors::SetUp();
        reset();
    }
    void TearDown() override {
        reset();
        CatchableErrors::TearDown();
    }
    static void reset() {
        stopIntervalTimer();
        MouseEventHandler(MOUSE_MOVED, 0, 0, true);
        drainQueue();
    }
};

struct MouseStep {
    int kind;
    double x, y;
    bool inside = true;
    int pauseBeforeMs = 0;
};

std::string describe(const std::vector<MouseStep>& steps) {
    std::string text;
    for (const MouseStep& step : steps) {
        text += std::to_string(step.kind) + (step.inside ? "@" : "@outside ") +
                std::to_string(int(step.x)) + "," + std::to_string(int(step.y)) +
                (step.pauseBeforeMs ? " after " + std::to_string(step.pauseBeforeMs) + "ms" : "") +
                "; ";
    }
    return text;
}

TEST_F(EventQueue, MouseNotificationsGiveEventsAndClicksOnlyForAPressAndItsNextRelease) {
    const int outsideX = 600;
    struct Row {
        std::vector<MouseStep> steps;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {{{MOUSE_PRESSED, 10, 10}, {MOUSE_RELEASED, 11, 9}},
         {"GMouseEvent:MOUSE_PRESSED(10, 10)", "GMouseEvent:MOUSE_RELEASED(11, 9)",
          "GMouseEvent:MOUSE_CLICKED(11, 9)"}},
        {{{MOUSE_PRESSED, 10, 10}, {MOUSE_RELEASED, 9, 11}},
         {"GMouseEvent:MOUSE_PRESSED(10, 10)", "GMouseEvent:MOUSE_RELEASED(9, 11)",
          "GMouseEvent:MOUSE_CLICKED(9, 11)"}},
        {{{MOUSE_PRESSED, 10, 10}, {MOUSE_DRAGGED, 10, 11}, {MOUSE_RELEASED, 10, 11}},
         {"GMouseEvent:MOUSE_PRESSED(10, 10)", "GMouseEvent:MOUSE_DRAGGED(10, 11)",
          "GMouseEvent:MOUSE_RELEASED(10, 11)"}},
        {{{MOUSE_PRESSED, 10, 10}, {MOUSE_MOVED, 10, 10}, {MOUSE_RELEASED, 10, 10}},
         {"GMouseEvent:MOUSE_PRESSED(10, 10)", "GMouseEvent:MOUSE_MOVED(10, 10)",
          "GMouseEvent:MOUSE_RELEASED(10, 10)"}},
        {{{MOUSE_PRESSED, 10, 10}, {MOUSE_RELEASED, 12, 10}},
         {"GMouseEvent:MOUSE_PRESSED(10, 10)", "GMouseEvent:MOUSE_RELEASED(12, 10)"}},
        {{{MOUSE_PRESSED, 10, 10}, {MOUSE_RELEASED, 10, 8}},
         {"GMouseEvent:MOUSE_PRESSED(10, 10)", "GMouseEvent:MOUSE_RELEASED(10, 8)"}},
        {{{MOUSE_PRESSED, 10, 10}, {MOUSE_RELEASED, 10, 10, true, 600}},
         {"GMouseEvent:MOUSE_PRESSED(10, 10)", "GMouseEvent:MOUSE_RELEASED(10, 10)"}},
        {{{MOUSE_PRESSED, 10, 10}, {MOUSE_RELEASED, outsideX, 10, false}},
         {"GMouseEvent:MOUSE_PRESSED(10, 10)"}},
        // What lies outside leaves the press as the last mouse event.
        {{{MOUSE_PRESSED, 10, 10},
          {MOUSE_DRAGGED, outsideX, 10, false},
          {MOUSE_RELEASED, outsideX, 10, false},
          {MOUSE_RELEASED, 10, 10}},
         {"GMouseEvent:MOUSE_PRESSED(10, 10)", "GMouseEvent:MOUSE_RELEASED(10, 10)",
          "GMouseEvent:MOUSE_CLICKED(10, 10)"}},
        {{{MOUSE_PRESSED, 5, 5}, {MOUSE_PRESSED, 10, 10}, {MOUSE_RELEASED, 10, 10}},
         {"GMouseEvent:MOUSE_PRESSED(5, 5)", "GMouseEvent:MOUSE_PRESSED(10, 10)",
          "GMouseEvent:MOUSE_RELEASED(10, 10)", "GMouseEvent:MOUSE_CLICKED(10, 10)"}},
        {{{MOUSE_RELEASED, 10, 10}}, {"GMouseEvent:MOUSE_RELEASED(10, 10)"}},
        // A kind the handler does not know produces nothing and spoils nothing.
        {{{MOUSE_PRESSED, 10, 10}, {MOUSE_CLICKED, 10, 10}, {7, 10, 10}, {MOUSE_RELEASED, 10, 10}},
         {"GMouseEvent:MOUSE_PRESSED(10, 10)", "GMouseEvent:MOUSE_RELEASED(10, 10)",
          "GMouseEvent:MOUSE_CLICKED(10, 10)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(describe(row.steps));
        reset();
        for (const MouseStep& step : row.steps) {
            std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseBeforeMs));
            MouseEventHandler(step.kind, step.x, step.y, step.inside);
        }
        EXPECT_EQ(drainQueue(), row.expected) << describe(row.steps);
    }
}

// A key event as "TYPE code"; the event's text for another class.
std::string keyRecord(const GEvent& e) {
    static const char* const names[] = {"KEY_PRESSED", "KEY_RELEASED", "KEY_TYPED"};
    GKeyEvent key(e);
    if (!key) return e.toString();
    return names[key.getEventType()] + (" " + std::to_string(key.getKey()));
}

TEST_F(EventQueue, AKeyStrokeGivesItsPressItsTypedCharacterAndItsReleaseInOrder) {
    struct Row {
        KeyStroke stroke;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {{KeyStroke::Press, 'a', true}, {"KEY_PRESSED 97", "KEY_TYPED 97"}},
        {{KeyStroke::Release, 'A'}, {"KEY_RELEASED 65"}},
        {{KeyStroke::Press, 0x20AC, true}, {"KEY_PRESSED 8364", "KEY_TYPED 8364"}},
        {{KeyStroke::Press, LEFT_ARROW_KEY}, {"KEY_PRESSED 264"}},
        {{KeyStroke::Release, F15_KEY}, {"KEY_RELEASED 286"}},
        {{KeyStroke::Press, 1}, {"KEY_PRESSED 1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stroke.key);
        double before = nowMilliseconds();
        postKeyStroke(row.stroke);
        double after = nowMilliseconds();
        std::vector<std::string> records;
        GEvent e;
        while (getNextEvent(e)) {
            records.push_back(keyRecord(e));
            EXPECT_GE(e.getEventTime(), before) << "key " << row.stroke.key;
            EXPECT_LE(e.getEventTime(), after) << "key " << row.stroke.key;
        }
        EXPECT_EQ(records, row.expected) << "key " << row.stroke.key;
    }
}

TEST_F(EventQueue, AMouseReaderDropsKeysAndAKeyReaderDropsTheMouse) {
    postKeyStroke({KeyStroke::Press, 'x', true});
    postKeyStroke({KeyStroke::Release, 'x'});
    postEvent(GMouseEvent(MOUSE_CLICKED, nullptr, 1, 2));
    postKeyStroke({KeyStroke::Press, UP_ARROW_KEY});
    GMouseEvent click;
    waitForEvent(click);
    EXPECT_EQ(click.toString(), "GMouseEvent:MOUSE_CLICKED(1, 2)");
    GKeyEvent key;
    waitForEvent(key);
    EXPECT_EQ(key.getKey(), UP_ARROW_KEY);
    EXPECT_TRUE(drainQueue().empty());
}

TEST_F(EventQueue, EventsComeOutOldestFirstWithAllTheirFields) {
    postEvent(GTimerEvent(TIMER_TICKED));
    postEvent(GActionEvent(ACTION_PERFORMED, nullptr, "quit"));
    postEvent(GKeyEvent(KEY_TYPED, nullptr, 'a'));
    postEvent(GEvent());
    GEvent first;
    waitForEvent(first);  // already queued: returns at once
    EXPECT_EQ(first.toString(), "GTimerEvent:TIMER_TICKED()");
    GActionEvent action;
    ASSERT_TRUE(getNextEvent(action));
    EXPECT_EQ(action.getActionCommand(), "quit");
    EXPECT_EQ(drainQueue(), (std::vector<std::string>{"GKeyEvent:KEY_TYPED('a')", "GEvent(NULL)"}));
}

TEST_F(EventQueue, ReadsOfOneClassDropTheOtherClassesOnTheWay) {
    postEvent(GTimerEvent(TIMER_TICKED));
    postEvent(GMouseEvent(MOUSE_PRESSED, nullptr, 3, 4));
    postEvent(GTimerEvent(TIMER_TICKED));
    GMouseEvent mouse;
    ASSERT_TRUE(getNextEvent(mouse));
    EXPECT_EQ(mouse.toString(), "GMouseEvent:MOUSE_PRESSED(3, 4)");
    EXPECT_EQ(drainQueue(), std::vector<std::string>{"GTimerEvent:TIMER_TICKED()"});

    postEvent(GMouseEvent(MOUSE_MOVED, nullptr, 1, 1));
    postEvent(GActionEvent(ACTION_PERFORMED, nullptr, "go"));
    GKeyEvent key;
    EXPECT_FALSE(getNextEvent(key));
    EXPECT_FALSE(bool(key));
    EXPECT_TRUE(drainQueue().empty()) << "a read that finds none empties the queue";

    postEvent(GMouseEvent(MOUSE_MOVED, nullptr, 1, 1));
    postEvent(GWindowEvent(WINDOW_CLOSED, nullptr));
    postEvent(GKeyEvent(KEY_TYPED, nullptr, 'k'));
    postEvent(GTimerEvent(TIMER_TICKED));
    waitForEvent(key);
    EXPECT_EQ(key.getKey(), 'k');
    EXPECT_EQ(drainQueue(), std::vector<std::string>{"GTimerEvent:TIMER_TICKED()"});
}

TEST_F(EventQueue, WaitForClickDropsEverythingUpToTheClick) {
    postEvent(GMouseEvent(MOUSE_PRESSED, nullptr, 1, 2));
    postEvent(GTimerEvent(TIMER_TICKED));
    postEvent(GMouseEvent(MOUSE_RELEASED, nullptr, 1, 2));
    postEvent(GMouseEvent(MOUSE_CLICKED, nullptr, 1, 2));
    postEvent(GMouseEvent(MOUSE_MOVED, nullptr, 5, 6));
    postEvent(GMouseEvent(MOUSE_CLICKED, nullptr, 7, 8));
    postEvent(GTimerEvent(TIMER_TICKED));
    GMouseEvent click;
    waitForClick(click);
    EXPECT_EQ(click.toString(), "GMouseEvent:MOUSE_CLICKED(1, 2)");
    waitForClick();
    EXPECT_EQ(drainQueue(), std::vector<std::string>{"GTimerEvent:TIMER_TICKED()"});
}

TEST_F(EventQueue, AReaderThatWaitsIsWokenByThePost) {
    GEvent got;
    std::thread reader([&] { waitForEvent(got); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    postEvent(GActionEvent(ACTION_PERFORMED, nullptr, "wake"));
    reader.join();
    EXPECT_EQ(got.toString(), "GActionEvent:ACTION_PERFORMED(wake)");
}

// Four readers wait on the empty queue; four events posted at once give each
// of them one. A reader left blocked with an event queued is released at the
// end by more posts, so that a failure does not hang the test.
TEST_F(EventQueue, EveryWaitingReaderGetsAnEvent) {
    const int readers = 4;
    std::vector<std::future<void>> done;
    for (int i = 0; i < readers; ++i) {
        done.push_back(std::async(std::launch::async, [] {
            GEvent e;
            waitForEvent(e);
        }));
    }
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (readersWaitingForEvents() < readers && Clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(readersWaitingForEvents(), readers);
    for (int i = 0; i < readers; ++i) postEvent(GActionEvent(ACTION_PERFORMED, nullptr, "wake"));
    int woken = 0;
    for (auto& reader : done)
        woken += reader.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_EQ(woken, readers);
    EXPECT_TRUE(drainQueue().empty()) << "each reader took one";
    while (readersWaitingForEvents() > 0) postEvent(GActionEvent(ACTION_PERFORMED, nullptr, "end"));
}

// A million events posted and read, twice: the queue keeps its ring (more
// than 100 MB) for the second burst, and gives the memory back when a small
// burst drains more than a second after them.
TEST_F(EventQueue, ADrainedQueueGivesItsMemoryBackAfterItsBursts) {
    size_t before = heapBytesInUse();
    size_t full = 0;
    GEvent e;
    for (int burst = 0; burst < 2; ++burst) {
        for (int i = 0; i < 1000000; ++i) postEvent(GMouseEvent(MOUSE_MOVED, nullptr, i, 0));
        size_t held = heapBytesInUse();
        if (burst == 1) {
            EXPECT_EQ(held, full) << "the second burst made its ring anew";
        }
        full = held;
        int read = 0;
        while (getNextEvent(e)) ++read;
        EXPECT_EQ(read, 1000000);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    postEvent(GMouseEvent(MOUSE_MOVED, nullptr, 0, 0));
    EXPECT_TRUE(getNextEvent(e));
    size_t after = heapBytesInUse();
    EXPECT_LT(after, before + (1 << 20)) << "held " << (full - before) << " bytes when full, "
                                         << (after - before) << " after the drain";
}

// One million events from this (the main) thread to a reader thread, posted
// in bursts of varied length so that the reader often finds the queue empty
// and waits: none lost, none repeated, in order.
TEST_F(EventQueue, AMillionEventsCrossFromPosterToWaitingReaderInOrder) {
    const int total = 1000000;
    int mismatches = 0;
    int firstMismatch = -1;
    std::thread reader([&] {
        for (int i = 0; i < total; ++i) {
            GEvent e;
            waitForEvent(e);
            GMouseEvent mouse(e);
            if (!mouse || mouse.getX() != i) {
                if (mismatches++ == 0) firstMismatch = i;
            }
        }
    });
    for (int i = 0; i < total; ++i) {
        postEvent(GMouseEvent(MOUSE_MOVED, nullptr, i, 0));
        if (i % 997 == 0) std::this_thread::yield();
        if (i % 50021 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reader.join();
    EXPECT_EQ(mismatches, 0) << "first at event " << firstMismatch;
    EXPECT_TRUE(drainQueue().empty()) << "no event may be left or repeated";
}

// A batch holds its thread's input until the outermost batch ends, or until
// the thread posts an event made elsewhere, which follows it; the click rule
// sees the events as if each had been posted alone, from the memory of the
// mouse event posted before the batch, and on across a hand-over.
TEST_F(EventQueue, ABatchPostsItsEventsInOrderWithTheirClicksWhenItEnds) {
    MouseEventHandler(MOUSE_PRESSED, 5, 5, true);
    {
        EventBatch batch;
        MouseEventHandler(MOUSE_RELEASED, 5, 6, true);
        {
            EventBatch inner;
            MouseEventHandler(MOUSE_PRESSED, 9, 9, true);
        }
        EXPECT_EQ(drainQueue(), std::vector<std::string>{"GMouseEvent:MOUSE_PRESSED(5, 5)"})
            << "the batch's events are held back until the outer batch ends";
        postEvent(GActionEvent(ACTION_PERFORMED, nullptr, "posted"));
        EXPECT_EQ(drainQueue(),
                  (std::vector<std::string>{
                      "GMouseEvent:MOUSE_RELEASED(5, 6)", "GMouseEvent:MOUSE_CLICKED(5, 6)",
                      "GMouseEvent:MOUSE_PRESSED(9, 9)", "GActionEvent:ACTION_PERFORMED(posted)"}));
        MouseEventHandler(MOUSE_RELEASED, 9, 10, true);
        postKeyStroke({KeyStroke::Press, 'k', true});
        EXPECT_TRUE(drainQueue().empty()) << "held back until the outer batch ends";
    }
    EXPECT_EQ(drainQueue(),
              (std::vector<std::string>{"GMouseEvent:MOUSE_RELEASED(9, 10)",
                                        "GMouseEvent:MOUSE_CLICKED(9, 10)",
                                        "GKeyEvent:KEY_PRESSED('k')", "GKeyEvent:KEY_TYPED('k')"}));
}

// A batch's events carry the time they were made at, read anew by each
// batch: the move of a batch begun after a pause is not stamped with the
// time of the batch before it.
TEST_F(EventQueue, EachBatchStampsItsEventsWhenItMakesThem) {
    double before = nowMilliseconds();
    {
        EventBatch batch;
        MouseEventHandler(MOUSE_MOVED, 1, 1, true);
    }
    double between = nowMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    double later = nowMilliseconds();
    {
        EventBatch batch;
        MouseEventHandler(MOUSE_MOVED, 2, 2, true);
    }
    double after = nowMilliseconds();
    GEvent first, second;
    ASSERT_TRUE(getNextEvent(first));
    ASSERT_TRUE(getNextEvent(second));
    EXPECT_GE(first.getEventTime(), before);
    EXPECT_LE(first.getEventTime(), between);
    EXPECT_GE(second.getEventTime(), later);
    EXPECT_LE(second.getEventTime(), after);
}

// A reader that waits gets a long batch's events while the batch still runs,
// so that it never waits for the end of a long run of script lines; across
// the hand-overs and the batch's end, every event comes once, in order.
TEST_F(EventQueue, ALongBatchReachesAWaitingReaderWhileItRuns) {
    std::atomic<int> read{0};
    int mismatches = 0;
    std::thread reader([&] {
        for (int i = 0;; ++i) {
            GEvent e;
            waitForEvent(e);
            if (e.getEventClass() != MOUSE_EVENT) return;
            if (GMouseEvent(e).getX() != i) ++mismatches;
            ++read;
        }
    });
    int made = 0;
    {
        EventBatch batch;
        // A thousand moves a millisecond at most, so that a reader slow to
        // start does not leave gigabytes of moves behind.
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (read == 0 && Clock::now() < deadline) {
            MouseEventHandler(MOUSE_MOVED, made++, 0, true);
            if (made % 1000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_GT(read, 0) << "nothing reached the reader while the batch ran";
        for (int i = 0; i < 5000; ++i) MouseEventHandler(MOUSE_MOVED, made++, 0, true);
    }
    postEvent(GActionEvent(ACTION_PERFORMED, nullptr, "end"));
    reader.join();
    EXPECT_EQ(read, made);
    EXPECT_EQ(mismatches, 0);
}

// A reader that already sleeps on the empty queue when a batch begins gets
// the batch's events once it has made a run of them, not only when it ends.
// This thread reads too, so that it sees the hand-over whether or not the
// reader has woken yet: between them they get the first two moves.
TEST_F(EventQueue, AReaderAsleepBeforeABatchBeginsGetsItsEventsWhileItRuns) {
    GEvent readerGot, thisGot;
    std::thread reader([&] { waitForEvent(readerGot); });
    while (readersWaitingForEvents() == 0) std::this_thread::yield();
    {
        EventBatch batch;
        for (int i = 0; i < 512; ++i) MouseEventHandler(MOUSE_MOVED, i, 0, true);
        EXPECT_TRUE(getNextEvent(thisGot)) << "the batch still holds its 512 moves";
    }
    reader.join();
    std::vector<std::string> got = {readerGot.toString(), thisGot.toString()};
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"GMouseEvent:MOUSE_MOVED(0, 0)",
                                             "GMouseEvent:MOUSE_MOVED(1, 0)"}));
}

// A batch that ends while the program reads nothing puts its events after
// what the queue holds.
TEST_F(EventQueue, ABatchThatEndsBehindUnreadEventsPostsAfterThem) {
    postEvent(GActionEvent(ACTION_PERFORMED, nullptr, "first"));
    {
        EventBatch batch;
        postKeyStroke({KeyStroke::Release, 'q'});
    }
    EXPECT_EQ(drainQueue(), (std::vector<std::string>{"GActionEvent:ACTION_PERFORMED(first)",
                                                      "GKeyEvent:KEY_RELEASED('q')"}));
}

// A batch that ends while the program reads a queue that never empties
// (here a poster outruns the reader) waits only until the program has read
// what the queue held, then puts its events after what came since.
TEST_F(EventQueue, ABatchEndsWhileTheProgramReadsAQueueThatNeverEmpties) {
    const GActionEvent tick(ACTION_PERFORMED, nullptr, "tick");
    for (int i = 0; i < 50; ++i) postEvent(tick);
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        while (!stop) {
            postEvent(tick);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::thread reader([&] {
        GEvent e;
        while (!stop) {
            getNextEvent(e);
            std::this_thread::sleep_for(std::chrono::microseconds(400));
        }
    });
    auto ended = std::async(std::launch::async, [] {
        EventBatch batch;
        postKeyStroke({KeyStroke::Release, 'q'});
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the program reads meanwhile
    });
    bool done = ended.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    stop = true;
    poster.join();
    reader.join();
    EXPECT_TRUE(done) << "the batch waited for a queue that never empties";
    std::vector<std::string> left = drainQueue();
    EXPECT_EQ(std::count(left.begin(), left.end(), "GKeyEvent:KEY_RELEASED('q')"), 1);
}

// Where the interval timer lives for a test: on its own thread, or on the
// main thread's loop with the program's calls made from another thread.
enum class TimerHome { ownThread, mainLoop };

// What the frame's Host gives the timer: the main thread's loop, when it
// serves the caller.
class MainLoopHost : public Host {
public:
    bool startMainThreadTicks(unsigned generation, Clock::time_point firstDue,
                              std::chrono::nanoseconds period) override {
        return gintervaltimer::startMainThreadTicks(generation, firstDue, period);
    }
    void stopMainThreadTicks() override { gintervaltimer::stopMainThreadTicks(); }
};

class IntervalTimer : public EventQueue, public testing::WithParamInterface<TimerHome> {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "eventqueue_test";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
        static MainLoopHost mainLoopHost;
        setHost(mainLoopHost);
    }

    // Runs program as the user program would: here, or on a thread of its
    // own while this thread runs the event loop until it is done.
    static void runProgram(const std::function<void()>& program) {
        if (GetParam() == TimerHome::ownThread) {
            program();
            return;
        }
        std::atomic<bool> done{false};
        std::thread user([&] {
            program();
            done = true;
        });
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        user.join();
    }

    // Makes the main thread's loop sleep for the given time, from about now.
    static void keepTheLoopBusy(int milliseconds) {
        std::atomic<bool> asleep{false};
        runOnMainThread([&asleep, milliseconds] {
            asleep = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        });
        while (!asleep) std::this_thread::yield();
    }

    // The times of the next `count` ticks stamped after `since`, waiting at
    // most five seconds in all; earlier ticks are dropped.
    static std::vector<double> tickTimes(int count, double since = 0) {
        std::vector<double> times;
        auto deadline = Clock::now() + std::chrono::seconds(5);
        while (int(times.size()) < count && Clock::now() < deadline) {
            GEvent e;
            if (!getNextEvent(e)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else if (GTimerEvent(e) && e.getEventTime() > since) {
                times.push_back(e.getEventTime());
            }
        }
        return times;
    }

    // The ticks stamped after `since` that the queue holds once the given
    // time has passed; it empties the queue.
    static int ticksWithin(int milliseconds, double since = 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        int ticks = 0;
        GEvent e;
        while (getNextEvent(e)) ticks += GTimerEvent(e) && e.getEventTime() > since ? 1 : 0;
        return ticks;
    }
};

TEST_P(IntervalTimer, ACountedTimerTicksThatOftenAPeriodApartAndStops) {
    runProgram([] {
        double start = nowMilliseconds();
        startIntervalTimer(100, 3);
        std::vector<double> times = tickTimes(3);
        ASSERT_EQ(times.size(), 3u);
        EXPECT_LT(times[0] - start, 1000.0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(times[k] - start, 100.0 * (k + 1) - 1) << "tick " << k << " came early";
        }
        EXPECT_FALSE(intervalTimerRuns());
        EXPECT_EQ(ticksWithin(250), 0);

        startIntervalTimer(20, 0);
        EXPECT_EQ(tickTimes(1).size(), 1u);
        EXPECT_EQ(ticksWithin(100), 0) << "count 0 gives one tick";
        EXPECT_FALSE(intervalTimerRuns());
    });
}

// Ticks of the old timer that were posted before the restart (or stop)
// returned may stay queued; none may come after it.
TEST_P(IntervalTimer, ARestartReplacesPeriodAndCount) {
    runProgram([] {
        startIntervalTimer(2, 1000);
        ASSERT_EQ(tickTimes(3).size(), 3u);
        double beforeRestart = nowMilliseconds();
        startIntervalTimer(60, 2);
        std::vector<double> times = tickTimes(2, nowMilliseconds());
        ASSERT_EQ(times.size(), 2u);
        EXPECT_GE(times[0] - beforeRestart, 59.0);
        EXPECT_EQ(ticksWithin(200), 0);
        EXPECT_FALSE(intervalTimerRuns());
    });
}

// A 1 ms timer ticks all the while the stop travels to the timer: none of
// those ticks may arrive once the stop has returned. With the timer on the
// main thread's loop, the loop is kept busy meanwhile, so that expirations
// wait there beside the stop.
TEST_P(IntervalTimer, NoTickArrivesAfterTheStop) {
    bool onTheLoop = GetParam() == TimerHome::mainLoop;
    runProgram([onTheLoop] {
        for (int round = 0; round < 20; ++round) {
            startIntervalTimer(1);
            ASSERT_EQ(tickTimes(2).size(), 2u) << round;
            EXPECT_TRUE(intervalTimerRuns());
            if (onTheLoop) keepTheLoopBusy(20);
            stopIntervalTimer();
            double stopped = nowMilliseconds();
            EXPECT_FALSE(intervalTimerRuns());
            EXPECT_EQ(ticksWithin(30, stopped), 0) << round;
        }
        stopIntervalTimer();  // when none runs: nothing
        EXPECT_FALSE(intervalTimerRuns());
    });
}

// The ticks are due a period, two periods... after the start call, however
// late the timer gets going: here the main thread's loop is busy for two
// periods first, and the ticks missed meanwhile come when it is free.
TEST_P(IntervalTimer, TheTicksAreDueCountedFromTheStartCall) {
    bool onTheLoop = GetParam() == TimerHome::mainLoop;
    runProgram([onTheLoop] {
        double start = nowMilliseconds();
        if (onTheLoop) keepTheLoopBusy(200);
        startIntervalTimer(100, 3);
        std::vector<double> times = tickTimes(3);
        ASSERT_EQ(times.size(), 3u);
        EXPECT_GE(times[2] - start, 299.0);
        EXPECT_LT(times[2] - start, 450.0) << "the third tick is due 300 ms after the start";
    });
}

// Ticks missed while the main thread's loop is busy come together once it
// is free, one for each: here all ten ticks of a 5 ms timer are due before
// the loop gets to arming it.
TEST_P(IntervalTimer, TicksThatPileUpWhileTheLoopIsBusyComeTogether) {
    if (GetParam() != TimerHome::mainLoop) GTEST_SKIP() << "only the main thread's loop is busy";
    runProgram([] {
        keepTheLoopBusy(100);
        startIntervalTimer(5, 10);
        std::vector<double> times = tickTimes(10);
        ASSERT_EQ(times.size(), 10u);
        EXPECT_LT(times[9] - times[0], 5.0) << "the missed ticks came a period apart";
    });
}

// A period of 0 gives one tick, and then the timer no longer runs.
TEST_P(IntervalTimer, APeriodOfZeroTicksOnce) {
    runProgram([] {
        startIntervalTimer(0);
        EXPECT_EQ(tickTimes(1).size(), 1u);
        EXPECT_FALSE(intervalTimerRuns());
        stopIntervalTimer();
    });
}

// Periods are kept to the nanosecond: rounding to whole milliseconds made
// a 60 Hz timer (16.67 ms) tick 59 times a second and a 2.5 ms one 333.
TEST(TimerPeriod, IsExactToTheNanosecondWithinItsBounds) {
    struct Row {
        double milliseconds;
        long long nanoseconds;
    };
    const Row rows[] = {
        {0, 0},
        {1000.0 / 60, 16666667},
        {16.67, 16670000},
        {2.5, 2500000},
        {0.4, 400000},
        {1e-9, 1000},  // the shortest period
        {1e12, 2147483647000000LL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.milliseconds);
        EXPECT_EQ(gintervaltimer::timerPeriod(row.milliseconds).count(), row.nanoseconds)
            << row.milliseconds;
    }
}

// Over 2 s a 16.67 ms timer gives 120 ticks and a 2.5 ms one 800 (periods
// rounded to whole milliseconds would give 117 and 666). The ticks are due
// counted from the start, so a late tick is made up and the count read at
// any moment lacks only the ticks still on their way. From the tick due at
// 2 s on, the count is read as each of ten more batches of ticks arrives:
// it is never ahead of the ticks due, and at least once it is within
// `shortfall` of them. A period of 17 ms is two short there all along.
TEST_P(IntervalTimer, FractionalPeriodsGiveTheirNumberOfTicks) {
    struct Row {
        double period;
        int ticksIn2Seconds;
        int shortfall;
    };
    const Row rows[] = {{16.67, 120, 1}, {2.5, 800, 8}};
    runProgram([&rows] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.period);
            double start = nowMilliseconds();
            startIntervalTimer(row.period);
            int ticks = 0, ahead = INT_MIN, closest = INT_MAX, readings = 0;
            auto deadline = Clock::now() + std::chrono::seconds(10);
            while (readings < 10 && Clock::now() < deadline) {
                int arrived = ticksWithin(1);
                if (arrived == 0) continue;
                ticks += arrived;
                int due = int((nowMilliseconds() - start) / row.period);
                ahead = std::max(ahead, ticks - due);
                if (ticks < row.ticksIn2Seconds) continue;
                closest = std::min(closest, due - ticks);
                ++readings;
            }
            stopIntervalTimer();
            ticksWithin(0);
            EXPECT_EQ(readings, 10) << row.period << " ms: " << ticks << " ticks in 10 s";
            EXPECT_LE(ahead, 1) << row.period << " ms: ticks came early";
            EXPECT_LE(closest, row.shortfall) << row.period << " ms: ticks short of those due";
        }
    });
}

TEST_F(EventQueue, ATimerPeriodThatIsNegativeOrNotANumberIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double period : {-1.0, -0.001, nan}) {
        EXPECT_EQ(errorMessageOf([&] { startIntervalTimer(period, 1); }),
                  "startIntervalTimer: Illegal interval")
            << period;
    }
    EXPECT_FALSE(intervalTimerRuns());
}

INSTANTIATE_TEST_SUITE_P(Homes, IntervalTimer,
                         testing::Values(TimerHome::ownThread, TimerHome::mainLoop),
                         [](const testing::TestParamInfo<TimerHome>& info) {
                             return info.param == TimerHome::ownThread ? "OwnThread" : "MainLoop";
                         });

}  // namespace
