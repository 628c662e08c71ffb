// The library's bounded wait for a lock (tryLockFor, which the snapshot
// writer uses on the drawing lock): it takes a free lock and one this thread
// holds already, waits for one that another thread lets go, and gives up on
// one held past the wait, leaving it to its holder. Under ThreadSanitizer
// (the threads label) every take and let-go is one that it follows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "private/threadsafetypriv.h"

namespace {

using std::chrono::milliseconds;

// A thread that takes the lock, says so, and lets it go when told.
class Holder {
public:
    explicit Holder(RecursiveTimedMutex& lock)
        : thread([this, &lock] {
              lock.lock();
              holding.set_value();
              letGo.get_future().wait();
              lock.unlock();
          }) {
        holding.get_future().wait();
    }
    ~Holder() {
        release();
        thread.join();
    }
    void release() {
        if (!released.exchange(true)) letGo.set_value();
    }

private:
    std::promise<void> holding, letGo;
    std::atomic<bool> released{false};
    std::thread thread;
};

TEST(TimedLock, TakesAFreeLockAndOneThisThreadHolds) {
    RecursiveTimedMutex lock;
    ASSERT_TRUE(lock.tryLockFor(milliseconds(0)));
    EXPECT_TRUE(lock.tryLockFor(milliseconds(0))) << "the lock is re-entrant";
    lock.unlock();
    lock.unlock();
    Holder other(lock);
    other.release();
}

TEST(TimedLock, GivesUpOnALockHeldPastTheWaitAndLeavesItToItsHolder) {
    RecursiveTimedMutex lock;
    Holder other(lock);
    EXPECT_FALSE(lock.tryLockFor(milliseconds(30)));
    EXPECT_FALSE(lock.tryLockFor(milliseconds(0)));
    other.release();
}

TEST(TimedLock, WaitsForALockThatItsHolderLetsGo) {
    RecursiveTimedMutex lock;
    Holder other(lock);
    std::thread letGoSoon([&other] {
        std::this_thread::sleep_for(milliseconds(20));
        other.release();
    });
    // Far longer than the holder keeps it, even on a loaded machine.
    EXPECT_TRUE(lock.tryLockFor(milliseconds(60000)));
    lock.unlock();
    letGoSoon.join();
}

}  // namespace
