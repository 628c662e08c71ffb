#include "mainthread.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace {

std::chrono::milliseconds toMilliseconds(double seconds) {
    double ms = std::isfinite(seconds) ? std::max(seconds, 0.0) * 1000.0 : 0.0;
    return std::chrono::milliseconds(long(std::min(ms, 2147483647.0)));
}

}  // namespace

void runOnMainThread(std::function<void()> call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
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
