/*
 * Drives a real monitor dialog over a pseudo-terminal by clicking its buttons and pumping its
 * event loop until a condition holds. The helpers feed the line, time the event loop's ticks and
 * summarise samples.
 */
#include "bench/WindowRig.h"

#include <poll.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <stdexcept>

#include "app/layout/ControlText.h"
#include "core/TelemetryMonitor.h"
#include "core/display/ControlIds.h"

namespace telvix::bench {

app::LinkOptions WindowRig::OptionsFor(const std::string& devicePath,
                                       serial::PortNameSource& names) {
    app::LinkOptions options;
    // The options point at the name source, so m_noPorts is declared before m_dialog and outlives
    // it.
    options.portNames = &names;
    options.extraPorts = {devicePath};
    return options;
}

sim::PtyModule WindowRig::OpenLine() {
    core::OutcomeOf<sim::PtyModule> line = sim::PtyModule::Open();
    if (!line) {
        throw std::runtime_error(line.Text());
    }
    return std::move(*line);
}

WindowRig::WindowRig() : m_dialog(OptionsFor(m_line.DevicePath(), m_noPorts)) {
    m_dialog.Monitor().SetListener(m_counter, m_counter.eventClock);
    m_dialog.show();
    RunUntil([this] { return m_dialog.isVisible(); }, std::chrono::seconds(5));
}

WindowRig::~WindowRig() {
    m_dialog.Monitor().ClearListener();
}

QString WindowRig::FieldText(int id) const {
    return app::ControlText(m_dialog.Control(id));
}

void WindowRig::Click(int buttonId) {
    // The id must name a button: the cast gives null for other widgets.
    qobject_cast<QAbstractButton*>(m_dialog.Control(buttonId))->click();
}

bool WindowRig::Connect() {
    // One button both starts and stops, so this expects a stopped link.
    Click(core::ids::kStartStopButton);
    return RunUntil([this] { return FieldText(core::ids::kStartStopButton) == "Stop"; },
                    std::chrono::seconds(10));
}

bool WindowRig::Disconnect() {
    // Clicking while stopped would start the link again.
    if (!m_dialog.Link().Running()) {
        return true;
    }
    Click(core::ids::kStartStopButton);
    return RunUntil([this] { return !m_dialog.Link().Running(); }, std::chrono::seconds(10));
}

bool WindowRig::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // Wakes the loop now and then for conditions that other threads change.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(1);
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        // `done` is tested first, so a condition that already holds succeeds even with a zero
        // timeout.
        if (Clock::now() >= deadline) {
            return false;
        }
        // This call blocks until an event comes; the 1 ms tick is what lets the deadline be
        // noticed on an idle window.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        // A full line or an interrupted call falls through to the poll and is tried again; other
        // errors end the write.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        pollfd entry{fd, POLLOUT, 0};
        poll(&entry, 1, 100);
    }
    return true;
}

TimerLateness::TimerLateness(std::chrono::milliseconds period) : m_period(period) {}

void TimerLateness::Start() {
    m_late.clear();
    m_last = Clock::now();
    m_timerId = startTimer(m_period, Qt::PreciseTimer);
}

void TimerLateness::Stop() {
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void TimerLateness::timerEvent(QTimerEvent*) {
    const auto now = Clock::now();
    // Lateness counts from the previous tick, not from a fixed schedule. With a 10 ms period,
    // ticks at 0, 13 and 20 ms give 3 and then 0, as the early one is clamped.
    const double late = std::chrono::duration<double, std::milli>(now - m_last - m_period).count();
    m_late.push_back(std::max(late, 0.0));
    m_last = now;
}

double Quantile(std::vector<double> samples, double q) {
    if (samples.empty()) {
        return 0;
    }
    std::sort(samples.begin(), samples.end());
    // Ranks start at 1: four samples at 0.5 give rank 2, index 1. A quantile of 0 gives rank 0,
    // which the clamp raises to 1.
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

}  // namespace telvix::bench
