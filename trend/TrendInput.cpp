/*
 * Replays a recorded file through the telemetry monitor and passes the resulting events to a
 * listener. ReadTrendInput opens the file and picks a reader by the name's ending; the raw reader
 * pushes each byte into a monitor that draws on an in-memory display. Between the monitor and the
 * caller's listener sits an adapter that replaces each event's time with one made from its
 * position.
 */
#include "trend/TrendInput.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string_view>

#include "core/TelemetryMonitor.h"
#include "core/display/MemoryDisplay.h"
#include "core/protocol/MonotonicClock.h"

namespace telvix::trend {

namespace {

// Stamps each event with its place in the stream instead of the (absent) time of reception.
class PacedListener final : public core::TelemetryListener {
  public:
    PacedListener(core::TelemetryListener& target, std::chrono::nanoseconds period)
        : m_target(target), m_period(period) {}

    // The event is rebuilt with a new time; its text and state pass through as they came.
    void OnFrame(const core::FrameEvent& event) override {
        m_target.OnFrame({Next(), event.text, event.state});
    }
    void OnCrcError(const core::CrcErrorEvent& event) override {
        m_target.OnCrcError({Next(), event.crcErrors, event.state});
    }
    void OnReply(const core::ReplyEvent& event) override {
        m_target.OnReply({Next(), event.reply, event.state});
    }

  private:
    // Frames, CRC errors and replies share one counter, so each takes a place in time. The old
    // count is used before it grows: with a period of 1 s the first event is at 0 s and the third
    // at 2 s.
    core::EventTime Next() { return m_period * m_events++; }

    core::TelemetryListener& m_target;
    std::chrono::nanoseconds m_period;
    std::int64_t m_events = 0;
};

using FileReader = std::function<std::string(std::istream&, core::TelemetryListener&)>;

struct InputKind {
    std::string_view extension;
    FileReader read;
};

// The kinds of recorded input by file name extension; the first is also taken for names
// of no known kind.
const std::array<InputKind, 1>& InputKinds() {
    static const std::array<InputKind, 1> kinds{{
        {".bin", [](std::istream& in,
                    core::TelemetryListener& listener) { return ReadRawCapture(in, listener); }},
    }};
    return kinds;
}

const InputKind& KindOf(std::string_view path) {
    for (const InputKind& kind : InputKinds()) {
        // The comparison is case-sensitive, so ".BIN" does not match here and falls to the default
        // below.
        if (path.ends_with(kind.extension)) {
            return kind;
        }
    }
    return InputKinds().front();
}

}  // namespace

std::string ReadRawCapture(std::istream& in, core::TelemetryListener& listener,
                           std::chrono::nanoseconds framePeriod) {
    core::MemoryDisplay display;
    core::TelemetryMonitor monitor(display);
    monitor.ResetDisplay();
    monitor.ResetReceivePosition();
    PacedListener paced(listener, framePeriod);
    core::ZeroClock clock;
    monitor.SetListener(paced, clock);

    std::array<char, 4096> chunk{};
    // The last read usually comes up short and sets the fail state, but its bytes still count:
    // 5000 bytes arrive as 4096 and then 904.
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
        const std::streamsize count = in.gcount();
        for (std::streamsize i = 0; i < count; ++i) {
            monitor.OnByteReceived(static_cast<std::uint8_t>(chunk[static_cast<std::size_t>(i)]));
        }
        // Only the events matter here; the log and repaint records would only grow.
        display.ClearRxLog();
        display.ClearInvalidations();
    }
    // The adapter and the clock are destroyed before the monitor, so it must let go of them first.
    monitor.ClearListener();
    // Reaching the end sets the eof and fail bits but not the bad bit, which is left for real read
    // errors.
    return in.bad() ? "read error" : "";
}

core::Outcome ReadTrendInput(const std::string& path, core::TelemetryListener& listener) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Saved at once, since building the message could change errno.
        const int error = errno;
        return core::Outcome::Failure("cannot read '" + path + "': " + std::strerror(error), error);
    }
    const std::string error = KindOf(path).read(in, listener);
    if (!error.empty()) {
        return core::Outcome::Failure("cannot read '" + path + "': " + error);
    }
    return core::Outcome::Ok();
}

}  // namespace telvix::trend
