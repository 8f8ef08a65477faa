#pragma once

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>

#include "tests/wait-support/WaitFor.h"

namespace telvix::test {

// WaitFor with the event loop running between the checks; false when `condition` still does not
// hold after `timeoutMs`, which only guards against a hang. Unlike QTest::qWaitFor, which sleeps
// between rounds of events, the loop sleeps only while no event is due and a 2 ms timer ends each
// round for the next check, so the link's bytes flow at full speed.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000) {
    QEventLoop loop;
    QTimer round;
    QObject::connect(&round, &QTimer::timeout, &loop, &QEventLoop::quit);
    round.start(2);
    return WaitFor(condition, std::chrono::milliseconds(timeoutMs), [&loop] { loop.exec(); });
}

}  // namespace telvix::test
