#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "core/model/LinkEvent.h"
#include "core/model/TelemetryListener.h"
#include "core/protocol/MonotonicClock.h"
#include "serial/link/LinkListener.h"

namespace telvix::serial {

// How the link is doing, as the operator sees it at a glance.
enum class HealthState {
    Stopped,    // "stopped"
    Opening,    // "opening"
    Receiving,  // "connected, receiving"
    NoFrame,    // "connected, no frame for N s": none accepted for kStaleAfter
    Asleep,     // "module asleep": the last frame said so
    Waiting,    // "waiting for the device": lost, waiting for it to come back
};

struct HealthFigures {
    HealthState state = HealthState::Stopped;
    // Whole seconds without an accepted frame while connected (counted from the connection
    // when none came yet).
    int silentSeconds = 0;
    // Accepted frames per second over the last kRateWindow (or since the connection, if that
    // is shorter).
    double framesPerSecond = 0.0;
    // Of the frames received over the last kCrcWindow, the share that failed their CRC check
    // (0 to 1); nothing when none came.
    std::optional<double> crcErrorShare;
    // Since the last accepted frame; nothing when none came since the link was started.
    std::optional<std::chrono::nanoseconds> lastFrameAge;
};

// The state text: "stopped", "connected, no frame for 4 s", ...
std::string HealthStateText(const HealthFigures& figures);
// The whole line for a status bar: the state text, then the figures that apply, e.g.
// "connected, receiving · 1.0 frames/s · CRC errors 2% · last frame 0.4 s ago"; the age in whole
// seconds once no frame is coming.
std::string HealthSummary(const HealthFigures& figures);

// Link health from the typed reception events and the link's state, measured on the clock the
// monitor stamps its events with. Updated by events; Check() (on a timer, about once a second
// or more often) notices silence: it tells of "stale" once no frame was accepted for
// kStaleAfter while connected, and of "receiving" when frames come again. Owner's thread only.
class LinkHealth : public core::TelemetryListener {
  public:
    static constexpr std::chrono::seconds kStaleAfter{3};
    static constexpr std::chrono::seconds kRateWindow{5};
    static constexpr std::chrono::seconds kCrcWindow{60};

    using ConditionHandler =
        std::function<void(core::LinkCondition condition, const std::string& detail)>;

    explicit LinkHealth(core::MonotonicClock& clock);

    // Stale and receiving go here; other conditions come from the link itself.
    void SetConditionHandler(ConditionHandler handler) { m_onCondition = std::move(handler); }

    void OnLinkStateChanged(LinkState state);
    // Lost and waiting for the device to come back (ends with the next connection or a stop).
    void SetWaiting(bool waiting);

    void OnFrame(const core::FrameEvent& event) override;
    void OnCrcError(const core::CrcErrorEvent& event) override;
    void OnReply(const core::ReplyEvent&) override {}

    // Tells of a change between receiving and stale, if there is one now.
    void Check();
    HealthFigures Figures();

  private:
    using Nanoseconds = std::chrono::nanoseconds;
    struct Reception {
        Nanoseconds time;
        bool good;
    };

    bool Connected() const { return m_link == LinkState::Connected; }
    Nanoseconds SilentFor(Nanoseconds now) const;
    void Forget(Nanoseconds now);
    void Tell(core::LinkCondition condition, const std::string& detail);

    core::MonotonicClock& m_clock;
    ConditionHandler m_onCondition;
    LinkState m_link = LinkState::Stopped;
    bool m_waiting = false;
    bool m_stale = false;
    bool m_asleep = false;
    Nanoseconds m_connectedAt{};
    std::optional<Nanoseconds> m_lastGood;
    // Receptions of the last kCrcWindow, oldest first.
    std::deque<Reception> m_receptions;
};

}  // namespace telvix::serial
