#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>

namespace telvix::publish {

// Decides when the retained state goes out: whenever an indicator (LED or lamp) changed, and
// otherwise at most once per period, the latest state at the end of it.
class StateThrottle {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kPeriod{1000};

    // A new state; the text to publish now, or nothing when it waits for the period to end.
    std::optional<std::string> Offer(const nlohmann::ordered_json& state, Clock::time_point now);
    // The waiting state once its period has ended.
    std::optional<std::string> Due(Clock::time_point now);
    // The waiting state at once, whatever the period (the program ends).
    std::optional<std::string> Flush();
    // The last state offered, published or not (for a broker that just came back).
    const std::string& Latest() const { return m_latest; }

  private:
    std::string Publish(Clock::time_point now);

    std::string m_latest;
    std::string m_indicators;  // leds and lamps of the last state published
    bool m_waiting = false;
    bool m_published = false;
    Clock::time_point m_lastPublished{};
};

}  // namespace telvix::publish
