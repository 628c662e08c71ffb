/*
 * threadsafetypriv.h - the library's locks, and what each guards, in a form
 * that Clang's thread-safety analysis checks (-Wthread-safety; the
 * "threadsafety" preset builds the library so, with its findings as
 * errors). Other compilers see plain locks. Free of the window toolkit.
 *
 *     Mutex countLock;
 *     int count SUPPORTLIB_GUARDED_BY(countLock) = 0;
 *
 *     void addOne() SUPPORTLIB_REQUIRES(countLock) { ++count; }
 *     void bump() {
 *         MutexLock hold(countLock);
 *         addOne();
 *     }
 *
 * The order of the locks (docs/conventions.md) is given with
 * SUPPORTLIB_ACQUIRED_AFTER beside each lock that is taken under another;
 * the locks that more than one source takes are declared, in that order, in
 * private/lockorderpriv.h. Clang checks the order under -Wthread-safety-beta.
 */
#ifndef SUPPORTLIB_PRIVATE_THREADSAFETYPRIV_H
#define SUPPORTLIB_PRIVATE_THREADSAFETYPRIV_H

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#if defined(__clang__)
#define SUPPORTLIB_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define SUPPORTLIB_THREAD_ANNOTATION(x)
#endif

/// A type whose objects are locks.
#define SUPPORTLIB_CAPABILITY(name) SUPPORTLIB_THREAD_ANNOTATION(capability(name))
/// A type whose objects hold a lock for their life.
#define SUPPORTLIB_SCOPED_CAPABILITY SUPPORTLIB_THREAD_ANNOTATION(scoped_lockable)
/// A field or variable read and written only with the lock held.
#define SUPPORTLIB_GUARDED_BY(lock) SUPPORTLIB_THREAD_ANNOTATION(guarded_by(lock))
/// A pointer whose target is read and written only with the lock held.
#define SUPPORTLIB_PT_GUARDED_BY(lock) SUPPORTLIB_THREAD_ANNOTATION(pt_guarded_by(lock))
/// A lock taken only while the given ones are held (or never with them).
#define SUPPORTLIB_ACQUIRED_AFTER(...) SUPPORTLIB_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
/// A lock taken only before the given ones (never while one of them is held).
#define SUPPORTLIB_ACQUIRED_BEFORE(...) SUPPORTLIB_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
/// A function called only with the locks held.
#define SUPPORTLIB_REQUIRES(...) SUPPORTLIB_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
/// A function that takes the locks and returns with them held.
#define SUPPORTLIB_ACQUIRE(...) SUPPORTLIB_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
/// A function that lets go of locks held when it is called.
#define SUPPORTLIB_RELEASE(...) SUPPORTLIB_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
/// A function that takes the lock when it returns value.
#define SUPPORTLIB_TRY_ACQUIRE(...) \
    SUPPORTLIB_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
/// A function called only without the locks (it takes them itself).
#define SUPPORTLIB_EXCLUDES(...) SUPPORTLIB_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
/// A function that tells the analysis that the lock is held here.
#define SUPPORTLIB_ASSERT_CAPABILITY(lock) SUPPORTLIB_THREAD_ANNOTATION(assert_capability(lock))
/// A function whose locking the analysis cannot follow (it says why).
#define SUPPORTLIB_NO_THREAD_SAFETY_ANALYSIS SUPPORTLIB_THREAD_ANNOTATION(no_thread_safety_analysis)

/// A lock of the standard kind M (std::mutex, std::recursive_timed_mutex)
/// that the analysis knows.
template <class M>
class SUPPORTLIB_CAPABILITY("mutex") BasicMutex {
public:
    void lock() SUPPORTLIB_ACQUIRE() { native.lock(); }
    void unlock() SUPPORTLIB_RELEASE() { native.unlock(); }
    /// Takes the lock unless another thread holds it for longer than wait.
    /// It tries once a millisecond: ThreadSanitizer does not see the C
    /// library's timed lock, and would take the unlock after it for an
    /// unlock of a lock not held.
    bool tryLockFor(std::chrono::milliseconds wait) SUPPORTLIB_TRY_ACQUIRE(true) {
        auto deadline = std::chrono::steady_clock::now() + wait;
        while (!native.try_lock()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    /// The C library's lock beneath.
    typename M::native_handle_type nativeHandle() { return native.native_handle(); }

    /// Tells the analysis that this thread holds the lock (a caller took it,
    /// or a condition variable's wait gave it back to a predicate).
    void assertHeld() const SUPPORTLIB_ASSERT_CAPABILITY(this) {}

    /// Waits on condition until done() holds, letting the lock go meanwhile;
    /// done runs with the lock held (it begins with assertHeld()).
    template <class Done>
    void wait(std::condition_variable& condition, Done done) SUPPORTLIB_REQUIRES(this) {
        std::unique_lock<M> hold(native, std::adopt_lock);
        condition.wait(hold, done);
        hold.release();
    }

    /// As wait, until done() holds or the clock reaches deadline; returns
    /// done().
    template <class Clock, class Duration, class Done>
    bool waitUntil(std::condition_variable& condition,
                   const std::chrono::time_point<Clock, Duration>& deadline, Done done)
        SUPPORTLIB_REQUIRES(this) {
        std::unique_lock<M> hold(native, std::adopt_lock);
        bool met = condition.wait_until(hold, deadline, done);
        hold.release();
        return met;
    }

private:
    M native;
};

using Mutex = BasicMutex<std::mutex>;
using RecursiveTimedMutex = BasicMutex<std::recursive_timed_mutex>;

/// A Mutex alone on its cache line, for a lock that two threads take at a
/// high rate: the variables that would share its line are then not slowed
/// for the threads that read them by every taking.
class SUPPORTLIB_CAPABILITY("mutex") alignas(64) CacheLineMutex : public Mutex {};

/// Holds a lock from construction to destruction, with unlock() and lock()
/// for the stretches between.
template <class M>
class SUPPORTLIB_SCOPED_CAPABILITY BasicLock {
public:
    explicit BasicLock(M& lock) SUPPORTLIB_ACQUIRE(lock) : held(lock) { held.lock(); }
    ~BasicLock() SUPPORTLIB_RELEASE() {
        if (locked) held.unlock();
    }
    BasicLock(const BasicLock&) = delete;
    BasicLock& operator=(const BasicLock&) = delete;

    void lock() SUPPORTLIB_ACQUIRE() {
        held.lock();
        locked = true;
    }
    void unlock() SUPPORTLIB_RELEASE() {
        locked = false;
        held.unlock();
    }

private:
    M& held;
    bool locked = true;
};

using MutexLock = BasicLock<Mutex>;
using RecursiveLock = BasicLock<RecursiveTimedMutex>;

#endif
