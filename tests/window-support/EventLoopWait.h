#pragma once

#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace telvix::test {

// Runs the event loop until `condition` holds; false when it still does not after `timeoutMs`,
// which only guards against a hang. Unlike QTest::qWaitFor, which sleeps between rounds of
// events, the loop sleeps only while no event is due, so the link's bytes flow at full speed.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000) {
    if (condition()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    poll.start(2);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

}  // namespace telvix::test
