/*
 * Tests running calls on the main thread and a timer whose callback fires from the Qt event loop.
 * Calls and starts made on a worker thread only take effect once the main thread processes events,
 * so each test joins its worker first and then waits with waitFor. Tests that expect silence keep
 * the loop running a while longer and compare counts.
 */
#include "mainthread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <thread>
#include <vector>

#include "eventwait.h"

namespace {

class MainThread : public testing::Test {
protected:
    // QCoreApplication keeps references to argc and argv, so both are static and outlive this
    // function.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "mainthread_test";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    }

    // Runs the event loop for the given time, to let a wrong firing show.
    static void runEvents(int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
};

TEST_F(MainThread, CallsFromAnotherThreadRunOnTheMainThreadInOrder) {
    std::vector<int> order;
    bool allOnMain = true;
    std::thread worker([&] {
        EXPECT_FALSE(isMainThread());
        for (int i = 0; i < 50; ++i) {
            // The index is captured by value because the call runs after the worker's loop has
            // ended.
            runOnMainThread([&, i] {
                allOnMain = allOnMain && isMainThread();
                order.push_back(i);
            });
        }
    });
    // The main thread handles no events while it joins, so the list must still be empty
    // afterwards.
    worker.join();
    EXPECT_TRUE(order.empty()) << "a queued call must not run at once";
    ASSERT_TRUE(waitFor([&] { return order.size() >= 50; }));
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[size_t(i)], i);
    EXPECT_TRUE(allOnMain);
    EXPECT_TRUE(isMainThread());
}

TEST_F(MainThread, StartsBeforeAFiringGiveOneFiring) {
    int firings = 0;
    MainThreadTimer timer([&] { ++firings; });
    std::thread worker([&] {
        // All five starts come before the main thread processes events again, so they must merge
        // into one firing.
        for (int i = 0; i < 5; ++i) timer.start(0);
    });
    worker.join();
    ASSERT_TRUE(waitFor([&] { return firings >= 1; }));
    runEvents(50);
    EXPECT_EQ(firings, 1);
    timer.start(0);
    ASSERT_TRUE(waitFor([&] { return firings >= 2; }));
    runEvents(50);
    EXPECT_EQ(firings, 2);
}

TEST_F(MainThread, IntervalTimerRepeatsUntilStopped) {
    for (double interval : {0.01, 0.0002}) {
        int firings = 0;
        MainThreadTimer timer([&] { ++firings; });
        timer.start(0.01, interval);
        ASSERT_TRUE(waitFor([&] { return firings >= 3; })) << interval;
        timer.stop();
        // More than three firings may have happened by now, so the count is taken after the stop.
        int whenStopped = firings;
        runEvents(60);
        EXPECT_EQ(firings, whenStopped) << interval;
    }
}

TEST_F(MainThread, StopBeforeTheDelayMeansNoFiring) {
    int firings = 0;
    MainThreadTimer timer([&] { ++firings; });
    timer.start(0.2);
    bool armed = false;
    // Queued after the start, so waiting for it gives the event loop a turn before the stop.
    runOnMainThread([&] { armed = true; });
    ASSERT_TRUE(waitFor([&] { return armed; }));
    timer.stop();
    // A timer of the same delay started after the stop fires after the
    // stopped one would have.
    bool later = false;
    MainThreadTimer sentinel([&] { later = true; });
    sentinel.start(0.2);
    ASSERT_TRUE(waitFor([&] { return later; }));
    EXPECT_EQ(firings, 0);
}

}  // namespace
