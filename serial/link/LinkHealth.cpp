/*
 * Turns link state changes and frame receptions into the figures and the status line the operator
 * sees. Each reception is stamped with this class's clock and queued; Figures() derives rate,
 * error share and state from the queue, while Check() looks for silence between events. The stale
 * flag joins Check() and OnFrame(), so that each silence is told once and its end once.
 */
#include "serial/link/LinkHealth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/display/IndicatorTable.h"

namespace telvix::serial {

namespace {

using std::chrono::duration;
using std::chrono::duration_cast;
using std::chrono::seconds;

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string HealthStateText(const HealthFigures& figures) {
    switch (figures.state) {
        case HealthState::Stopped:
            return "stopped";
        case HealthState::Opening:
            return "opening";
        case HealthState::Receiving:
            return "connected, receiving";
        case HealthState::NoFrame:
            return "connected, no frame for " + std::to_string(figures.silentSeconds) + " s";
        case HealthState::Asleep:
            return "module asleep";
        case HealthState::Waiting:
            return "waiting for the device";
    }
    // Reached only for a value outside the enumeration, as each enumerator returns above.
    return {};
}

std::string HealthSummary(const HealthFigures& figures) {
    std::string text = HealthStateText(figures);
    // The figures are shown only for a connected link; the other states give their text alone.
    const bool linked = figures.state == HealthState::Receiving ||
                        figures.state == HealthState::NoFrame ||
                        figures.state == HealthState::Asleep;
    if (!linked) {
        return text;
    }
    text += Format(" \u00b7 %.1f frames/s", figures.framesPerSecond);
    if (figures.crcErrorShare) {
        text += Format(" \u00b7 CRC errors %.0f%%", *figures.crcErrorShare * 100.0);
    }
    if (figures.lastFrameAge) {
        // A quiet link's text changes by whole seconds, so its view need not refresh more often.
        const double age = duration<double>(*figures.lastFrameAge).count();
        text += figures.state == HealthState::Receiving
                    ? Format(" \u00b7 last frame %.1f s ago", age)
                    : Format(" \u00b7 last frame %.0f s ago", age);
    }
    return text;
}

LinkHealth::LinkHealth(core::MonotonicClock& clock) : m_clock(clock) {}

void LinkHealth::OnLinkStateChanged(LinkState state) {
    m_link = state;
    if (state == LinkState::Connected) {
        m_waiting = false;
        m_stale = false;
        m_asleep = false;
        // Silence is counted from here until a frame comes, so an old frame from before a loss
        // cannot make the new connection stale at once.
        m_connectedAt = m_clock.Now();
    } else if (state == LinkState::Opening && !m_waiting) {
        // A new start by the operator: the figures of the last connection do not apply.
        m_receptions.clear();
        m_lastGood.reset();
    }
}

void LinkHealth::SetWaiting(bool waiting) {
    // Has to be set before a reconnection reports Opening, or that state is taken for a new start
    // and clears the figures.
    m_waiting = waiting;
}

// Ages are kept on this class's own clock, not on the event's: a front end may stamp events
// with another clock (a recording stamps them with the wall clock).
void LinkHealth::OnFrame(const core::FrameEvent& event) {
    const Nanoseconds now = m_clock.Now();
    m_receptions.push_back({now, true});
    m_lastGood = now;
    m_asleep = event.state.IsOn(core::Led::ModuleAsleep);
    // Old entries are dropped on each reception too, which bounds the queue even if nobody asks
    // for figures.
    Forget(now);
    if (m_stale) {
        m_stale = false;
        Tell(core::LinkCondition::Receiving, "frames again");
    }
}

void LinkHealth::OnCrcError(const core::CrcErrorEvent&) {
    const Nanoseconds now = m_clock.Now();
    // m_lastGood stays as it is: a link that delivers only damaged frames still counts as silent
    // and goes stale.
    m_receptions.push_back({now, false});
    Forget(now);
}

void LinkHealth::Check() {
    if (!Connected()) {
        return;
    }
    // The event tells the condition that was met, not how late a check noticed it: checks a
    // second apart on a busy machine would otherwise tell "4 s" as often as "3 s".
    if (!m_stale && SilentFor(m_clock.Now()) >= kStaleAfter) {
        // Set until the next good frame or connection, so later checks in the same silence tell
        // nothing.
        m_stale = true;
        Tell(core::LinkCondition::Stale,
             "no frame for " + std::to_string(kStaleAfter.count()) + " s");
    }
}

HealthFigures LinkHealth::Figures() {
    const Nanoseconds now = m_clock.Now();
    Forget(now);
    HealthFigures figures;
    // The order of these tests sets the priority. Waiting comes first because the link may pass
    // through other states during attempts to reconnect, and silence outranks sleep.
    if (m_waiting) {
        figures.state = HealthState::Waiting;
    } else if (m_link == LinkState::Opening) {
        figures.state = HealthState::Opening;
    } else if (!Connected()) {
        figures.state = HealthState::Stopped;
    } else if (SilentFor(now) >= kStaleAfter) {
        figures.state = HealthState::NoFrame;
        // Truncated to whole seconds: 4.9 s of silence reads as 4.
        figures.silentSeconds = static_cast<int>(duration_cast<seconds>(SilentFor(now)).count());
    } else {
        figures.state = m_asleep ? HealthState::Asleep : HealthState::Receiving;
    }
    // The window is cut at the connection. Two good frames in the first 2 s give 2 / 2 = 1.0
    // frames/s, where the full 5 s would give 0.4.
    const Nanoseconds rateFrom = std::max(now - Nanoseconds(kRateWindow), m_connectedAt);
    const auto good =
        std::count_if(m_receptions.begin(), m_receptions.end(),
                      [&](const Reception& r) { return r.good && r.time >= rateFrom; });
    const double spanSeconds = duration<double>(now - rateFrom).count();
    // The span is zero when asked at the very moment of connection, hence the guard against
    // dividing by it.
    figures.framesPerSecond = spanSeconds > 0.0 ? static_cast<double>(good) / spanSeconds : 0.0;
    if (!m_receptions.empty()) {
        const auto bad = std::count_if(m_receptions.begin(), m_receptions.end(),
                                       [](const Reception& r) { return !r.good; });
        // One bad frame among 50 gives 0.02, which the summary shows as 2%.
        figures.crcErrorShare = static_cast<double>(bad) / static_cast<double>(m_receptions.size());
    }
    if (m_lastGood) {
        figures.lastFrameAge = now - *m_lastGood;
    }
    return figures;
}

LinkHealth::Nanoseconds LinkHealth::SilentFor(Nanoseconds now) const {
    // The later of the two moments counts, as m_lastGood may date from an earlier connection.
    const Nanoseconds since = m_lastGood ? std::max(*m_lastGood, m_connectedAt) : m_connectedAt;
    return now - since;
}

void LinkHealth::Forget(Nanoseconds now) {
    // Entries are appended in time order, so the loop can stop at the first one young enough.
    while (!m_receptions.empty() && m_receptions.front().time <= now - Nanoseconds(kCrcWindow)) {
        m_receptions.pop_front();
    }
}

void LinkHealth::Tell(core::LinkCondition condition, const std::string& detail) {
    if (m_onCondition) {
        m_onCondition(condition, detail);
    }
}

}  // namespace telvix::serial
