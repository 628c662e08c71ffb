/*
 * lockorderpriv.h - the locks that more than one source takes, and the
 * order in which a thread may take them (docs/conventions.md), so that
 * Clang's thread-safety analysis (-Wthread-safety-beta) refuses a wrong
 * order in every source that includes this header: a thread that holds one
 * of them takes only those it comes before, and a leaf (SUPPORTLIB_LEAF_LOCK)
 * comes after all of them. The drawing lock, above all of these, is the
 * platform's (private/gdrawingscopepriv.h) and comes before the first of
 * them. Free of the window toolkit.
 *
 * The locks are declared from the lowest up, each naming the ones it comes
 * before: the analysis reads an order given as "before" whenever it meets
 * the lock, but one given as "after" only once the later lock has been
 * taken in the same source, which misses a wrong order in a function that
 * only requires the later lock held.
 *
 *     void tick() SUPPORTLIB_REQUIRES(gintervaltimer::timerLock) {
 *         MutexLock hold(eventQueueLock);    // below timerLock: accepted
 *     }
 *     void settle() SUPPORTLIB_REQUIRES(eventQueueLock) {
 *         MutexLock hold(gintervaltimer::timerLock);  // refused
 *     }
 */
#ifndef SUPPORTLIB_PRIVATE_LOCKORDERPRIV_H
#define SUPPORTLIB_PRIVATE_LOCKORDERPRIV_H

#include "private/threadsafetypriv.h"

/// The event queue, the click rule's last mouse event, whether input can
/// still come (geventqueue.cpp), and the script clock's parties
/// (scriptclock.cpp), whose condition variable waits with it. Taken for
/// every event posted and read.
extern CacheLineMutex eventQueueLock;

namespace gintervaltimer {

/// The interval timer's generation, count and whether it runs
/// (gintervaltimer.cpp); a tick is posted while it is held.
extern Mutex timerLock SUPPORTLIB_ACQUIRED_BEFORE(::eventQueueLock);

/// Makes each start and stop of the interval timer one step
/// (gintervaltimer.cpp); stopping joins the timer's own thread under it.
extern Mutex timerControlLock SUPPORTLIB_ACQUIRED_BEFORE(timerLock);

}  // namespace gintervaltimer

/// Marks a lock under which no other is taken: after every lock above.
#define SUPPORTLIB_LEAF_LOCK SUPPORTLIB_ACQUIRED_AFTER(eventQueueLock)

#endif
