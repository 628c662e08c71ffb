#include "mainthread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>

#include "private/lockorderpriv.h"
#include "private/threadsafetypriv.h"

namespace {

// The calls on their way to the main thread, oldest first. Each travels
// with an event of Qt's that tells the main thread to run the oldest one;
// the calls themselves cross under a lock of our own that the receiver
// takes before it looks at the event, so that race checkers, which do not
// see inside Qt, see the handoff.
Mutex pendingCallsLock SUPPORTLIB_LEAF_LOCK;

// Never destroyed: calls still pending when the program ends stay where
// they were, as Qt's own queue keeps its events.
std::deque<std::function<void()>>& pendingCalls() SUPPORTLIB_REQUIRES(pendingCallsLock) {
    static auto* calls = new std::deque<std::function<void()>>;
    return *calls;
}

const QEvent::Type kRunPendingCall = QEvent::Type(QEvent::User + 0x5C1);

// Lives on the main thread; runs the oldest pending call for each
// kRunPendingCall event.
class PendingCallRunner : public QObject {
public:
    bool event(QEvent* e) override {
        MutexLock hold(pendingCallsLock);
        if (e->type() != kRunPendingCall) {
            hold.unlock();
            return QObject::event(e);
        }
        std::function<void()> call = std::move(pendingCalls().front());
        pendingCalls().pop_front();
        hold.unlock();
        call();
        return true;
    }
};

// The runner, made on first use.
PendingCallRunner* pendingCallRunner(QCoreApplication* app) {
    static PendingCallRunner* runner = [app] {
        auto* made = new PendingCallRunner;
        made->moveToThread(app->thread());
        return made;
    }();
    return runner;
}

std::chrono::milliseconds toMilliseconds(double seconds) {
    double ms = std::isfinite(seconds) ? std::max(seconds, 0.0) * 1000.0 : 0.0;
    return std::chrono::milliseconds(long(std::min(ms, 2147483647.0)));
}

}  // namespace

void runOnMainThread(std::function<void()> call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    PendingCallRunner* runner = pendingCallRunner(app);
    MutexLock hold(pendingCallsLock);
    pendingCalls().push_back(std::move(call));
    QCoreApplication::postEvent(runner, new QEvent(kRunPendingCall));
}

bool isMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

// The QTimer lives on the main thread and is touched only there;
// `generation` counts starts and stops, so that a queued start or firing
// that a later call overtook does nothing.
struct MainThreadTimer::State {
    std::function<void()> callback;
    QTimer* timer = nullptr;
    std::atomic<unsigned> generation{0};
};

MainThreadTimer::MainThreadTimer(std::function<void()> callback)
    : state(std::make_shared<State>()) {
    state->callback = std::move(callback);
}

MainThreadTimer::~MainThreadTimer() {
    stop();
    std::shared_ptr<State> old = state;
    runOnMainThread([old] { delete old->timer; });
}

void MainThreadTimer::start(double delaySeconds, double intervalSeconds) {
    unsigned generation = ++state->generation;
    auto delay = toMilliseconds(delaySeconds);
    // A positive interval shorter than the timer's resolution still repeats.
    auto interval = intervalSeconds > 0
                        ? std::max(toMilliseconds(intervalSeconds), std::chrono::milliseconds(1))
                        : std::chrono::milliseconds(0);
    std::shared_ptr<State> s = state;
    runOnMainThread([s, generation, delay, interval] {
        if (s->generation != generation) return;
        if (s->timer == nullptr) s->timer = new QTimer;
        QObject::disconnect(s->timer, nullptr, nullptr, nullptr);
        s->timer->setSingleShot(true);
        QObject::connect(s->timer, &QTimer::timeout, [s, generation, interval] {
            if (s->generation != generation) return;
            if (interval.count() > 0) s->timer->start(interval);
            s->callback();
        });
        s->timer->start(delay);
    });
}

void MainThreadTimer::stop() {
    ++state->generation;
    std::shared_ptr<State> s = state;
    runOnMainThread([s] {
        if (s->timer != nullptr) s->timer->stop();
    });
}
