// Waiting on the Qt event loop in tests of code that runs on it.
#ifndef TESTS_SUPPORT_EVENTWAIT_H
#define TESTS_SUPPORT_EVENTWAIT_H

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

/// Processes events until check holds or five seconds have passed; returns
/// whether it holds.
inline bool waitFor(const std::function<bool()>& check) {
    QElapsedTimer clock;
    clock.start();
    while (!check() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return check();
}

#endif
