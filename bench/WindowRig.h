#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialog/MonitorDialog.h"
#include "core/model/TelemetryListener.h"
#include "core/protocol/MonotonicClock.h"
#include "serial/discovery/PortNameSource.h"
#include "sim/PtyModule.h"

namespace telvix::bench {

using Clock = std::chrono::steady_clock;

// Counts what reception completes; read on the window's thread.
// Also passes every event on to `forward` when there is one (a session recording's log).
class ReceptionCounter : public core::TelemetryListener {
  public:
    void OnFrame(const core::FrameEvent& event) override {
        ++accepted;
        if (forward != nullptr) {
            forward->OnFrame(event);
        }
    }
    void OnCrcError(const core::CrcErrorEvent& event) override {
        ++rejected;
        if (forward != nullptr) {
            forward->OnCrcError(event);
        }
    }
    void OnReply(const core::ReplyEvent& event) override {
        ++replies;
        if (forward != nullptr) {
            forward->OnReply(event);
        }
    }
    std::uint64_t Frames() const { return accepted + rejected; }

    std::uint64_t accepted = 0;
    std::uint64_t rejected = 0;
    std::uint64_t replies = 0;
    core::TelemetryListener* forward = nullptr;
    // Event times are not looked at.
    core::ZeroClock eventClock;
};

// The window, shown offscreen, on a pseudo-terminal whose master end the benchmark plays, with
// the machine's own ports kept out of its list.
class WindowRig {
  public:
    WindowRig();
    ~WindowRig();

    // Presses Start and waits until the link reports the port open.
    bool Connect();
    bool Disconnect();

    app::MonitorDialog& Dialog() { return m_dialog; }
    int MasterFd() const { return m_line.MasterFd(); }
    const ReceptionCounter& Counter() const { return m_counter; }
    // Every event is also told to `listener` (none: nullptr).
    void Forward(core::TelemetryListener* listener) { m_counter.forward = listener; }
    QString FieldText(int id) const;
    void Click(int buttonId);

    // Runs the window's event loop until `done` holds or `timeout` passes; false on timeout.
    // Never sleeps beyond waiting for events, so the worker is never kept waiting by it.
    static bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  private:
    class NoPorts : public serial::PortNameSource {
      public:
        serial::PortScan ScanPorts() override { return {}; }
    };
    static app::LinkOptions OptionsFor(const std::string& devicePath,
                                       serial::PortNameSource& names);

    // Throws when no pseudo-terminal can be had: the benchmark cannot run without one.
    static sim::PtyModule OpenLine();

    sim::PtyModule m_line = OpenLine();
    NoPorts m_noPorts;
    ReceptionCounter m_counter;
    app::MonitorDialog m_dialog;
};

// Writes all of `bytes` to a non-blocking descriptor, waiting while it is full. False when the
// line failed.
bool WriteAll(int fd, std::string_view bytes);

// A repeating timer on the window's thread that notes how late each of its ticks comes.
class TimerLateness : public QObject {
  public:
    explicit TimerLateness(std::chrono::milliseconds period);
    void Start();
    void Stop();
    // Lateness of every tick in milliseconds.
    const std::vector<double>& Samples() const { return m_late; }

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    std::chrono::milliseconds m_period;
    int m_timerId = 0;
    Clock::time_point m_last;
    std::vector<double> m_late;
};

// The given quantile (0 to 1) of the samples, nearest rank; 0 for none.
double Quantile(std::vector<double> samples, double q);

}  // namespace telvix::bench
