/*
 * Limits how often state texts go out, comparing indicators with those last published.
 */
#include "publish/StateThrottle.h"

namespace telvix::publish {

namespace {

std::string IndicatorsOf(const nlohmann::ordered_json& state) {
    const auto leds = state.find("leds");
    const auto lamps = state.find("lamps");
    return (leds != state.end() ? leds->dump() : "") + (lamps != state.end() ? lamps->dump() : "");
}

}  // namespace

std::optional<std::string> StateThrottle::Offer(const nlohmann::ordered_json& state,
                                                Clock::time_point now) {
    // Kept even when it has to wait: of states offered at 400 and 700 ms after a publish, Due
    // returns the second at 1000 ms.
    m_latest = state.dump();
    const std::string indicators = IndicatorsOf(state);
    if (!m_published || indicators != m_indicators || now - m_lastPublished >= kPeriod) {
        m_indicators = indicators;
        return Publish(now);
    }
    m_waiting = true;
    return std::nullopt;
}

std::optional<std::string> StateThrottle::Due(Clock::time_point now) {
    if (!m_waiting || now - m_lastPublished < kPeriod) {
        return std::nullopt;
    }
    // The indicators need no update: a state waits only if its own equal the published ones.
    return Publish(now);
}

std::optional<std::string> StateThrottle::Flush() {
    if (!m_waiting) {
        return std::nullopt;
    }
    // The period is not restarted here.
    m_waiting = false;
    return m_latest;
}

std::string StateThrottle::Publish(Clock::time_point now) {
    m_waiting = false;
    m_published = true;
    m_lastPublished = now;
    return m_latest;
}

}  // namespace telvix::publish
