// The library's bounded wait for a lock (tryLockFor, which the snapshot
// writer uses on the drawing lock): it takes a free lock and one this thread
// holds already, waits for one that another thread lets go, and gives up on
// one held past the wait, leaving it to its holder. Under ThreadSanitizer
// (the threads label) every take and let-go is one that it follows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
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
    std::thread([&lock] {
        bool taken = lock.tryLockFor(milliseconds(0));
        EXPECT_TRUE(taken)
            << "let go as often as it was taken, the lock is free for another thread";
        if (taken) lock.unlock();
    }).join();
}

TEST(TimedLock, GivesUpOnALockHeldPastTheWaitAndLeavesItToItsHolder) {
    RecursiveTimedMutex lock;
    Holder other(lock);
    EXPECT_FALSE(lock.tryLockFor(milliseconds(30)));
    EXPECT_FALSE(lock.tryLockFor(milliseconds(0)));
    other.release();
}

// True when the thread tid of this process sleeps (state S in /proc).
bool sleeps(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string fields;
    std::getline(stat, fields);
    size_t nameEnd = fields.rfind(')');  // the state follows the name in brackets
    return nameEnd != std::string::npos && fields.size() > nameEnd + 2 &&
           fields[nameEnd + 2] == 'S';
}

TEST(TimedLock, WaitsForALockThatItsHolderLetsGo) {
    RecursiveTimedMutex lock;
    Holder other(lock);
    pid_t waiter = gettid();
    std::atomic<bool> aboutToWait{false};
    // The holder lets go only once this thread sleeps in the wait, so the
    // wait is what takes the lock, whatever the machine's load.
    std::thread letGoInTheWait([&] {
        while (!aboutToWait || !sleeps(waiter)) std::this_thread::sleep_for(milliseconds(1));
        other.release();
    });
    aboutToWait = true;
    // Far longer than the holder keeps it.
    bool taken = lock.tryLockFor(milliseconds(60000));
    EXPECT_TRUE(taken);
    if (taken) lock.unlock();
    letGoInTheWait.join();
}

}  // namespace
