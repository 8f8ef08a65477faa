// Fuzz target: any byte stream from the link into the telemetry monitor, with resets and pulse
// timers in between. After every step the receive write position must lie inside the part of
// the buffer that reception ever uses, and every text shown in a field must fit that field.
//
// Input: the first byte chooses an escape value; every later byte is received as it is, except
// the escape value, whose following byte selects an event instead (see ApplyEvent). Any stream
// therefore remains reachable, and the seeds are captures behind one unused first byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/TelemetryMonitor.h"
#include "core/display/ControlIds.h"
#include "core/display/FieldLayouts.h"
#include "core/display/MemoryDisplay.h"
#include "core/model/TelemetryListener.h"
#include "core/protocol/MonotonicClock.h"

namespace {

using namespace telvix;

// A frame is checked with at most 261 bytes stored and gains CR, LF and NUL when accepted.
constexpr std::size_t kMaxStoredBytes = 264;
constexpr std::size_t kReceiveBufferBytes = 300;
// Read-back: three bytes, each shown as a decimal number of up to three digits.
constexpr std::size_t kReadbackMaxChars = 9;
// A reply is logged as six "0xHH " groups.
constexpr std::size_t kReplyLogChars = 6 * 5;
// Stored bytes when a frame is checked (its CRC digits included).
constexpr std::size_t kMaxCheckedFrameBytes = 261;

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

bool AllDecimalDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The longest text each value field may show: the length of its layout.
std::map<int, std::size_t> ValueFieldLengths() {
    std::map<int, std::size_t> lengths;
    auto add = [&lengths](const auto& layouts) {
        for (const core::NumericLayout& layout : layouts) {
            std::size_t& length = lengths[layout.fieldId];
            length = std::max<std::size_t>(length, layout.length);
        }
    };
    add(core::kNumericLayouts);
    add(core::kHarvesterLayouts);
    return lengths;
}

// The texts a unit label may show: one of its layouts' unit texts.
std::multimap<int, std::string_view> UnitLabelTexts() {
    std::multimap<int, std::string_view> texts;
    for (const core::NumericLayout& layout : core::kNumericLayouts) {
        if (layout.unitLabelId != 0) {
            texts.emplace(layout.unitLabelId, layout.unitText);
        }
    }
    return texts;
}

// The in-memory display, checking every text as it is set rather than only the last one.
class CheckingDisplay : public core::MemoryDisplay {
  public:
    void SetText(int controlId, std::string_view text) override {
        CheckText(controlId, text);
        core::MemoryDisplay::SetText(controlId, text);
    }

  private:
    void CheckText(int controlId, std::string_view text) const {
        if (const auto field = m_fieldLengths.find(controlId); field != m_fieldLengths.end()) {
            Check(text.size() <= field->second);
        } else if (controlId == core::ids::kProgramReadback) {
            Check(!text.empty() && text.size() <= kReadbackMaxChars && AllDecimalDigits(text));
        } else if (controlId == core::ids::kCrcErrors) {
            Check(!text.empty() && text.size() <= 10 && AllDecimalDigits(text));
        } else if (m_unitTexts.contains(controlId)) {
            const auto [first, last] = m_unitTexts.equal_range(controlId);
            bool known = false;
            for (auto it = first; it != last; ++it) {
                known = known || it->second == text;
            }
            Check(known);
        }
    }

    const std::map<int, std::size_t> m_fieldLengths = ValueFieldLengths();
    const std::multimap<int, std::string_view> m_unitTexts = UnitLabelTexts();
};

// Counts what reception reports, so the CRC-error field can be compared with it.
class CountingObserver : public core::TelemetryListener {
  public:
    void OnFrame(const core::FrameEvent& event) override {
        Check(!event.text.empty() && event.text.front() == 'S');
        Check(event.text.size() <= kMaxCheckedFrameBytes);
    }
    void OnCrcError(const core::CrcErrorEvent& event) override {
        ++rejected;
        Check(event.crcErrors == event.state.crcErrors);
    }
    void OnReply(const core::ReplyEvent& event) override {
        Check(core::ReplyLogText(event.reply).size() == kReplyLogChars);
    }

    int rejected = 0;
    // Event times are not looked at.
    core::ZeroClock eventClock;
};

struct Session {
    CheckingDisplay display;
    core::TelemetryMonitor monitor{display};
    CountingObserver observer;

    Session() {
        monitor.SetListener(observer, observer.eventClock);
        // The window's start-up order.
        monitor.ResetReceivePosition();
        monitor.ResetDisplay();
    }

    void Reset() {
        monitor.ResetDisplay();
        observer.rejected = 0;
    }

    // A timer that the display runs fires; only running timers fire in the window.
    void FireRunningTimer(std::uint8_t choice) {
        const std::map<int, int>& timers = display.RunningTimers();
        if (timers.empty()) {
            return;
        }
        auto it = timers.begin();
        std::advance(it, choice % timers.size());
        monitor.OnTimer(it->first);
    }

    void ApplyEvent(std::uint8_t escape, std::uint8_t selector) {
        switch (selector % 4) {
            case 0:
                monitor.OnByteReceived(escape);  // the escape value itself as data
                break;
            case 1:
                Reset();  // Start
                break;
            case 2:
                FireRunningTimer(static_cast<std::uint8_t>(selector / 4));
                break;
            default:
                // A late tick of a timer that was stopped meanwhile, or any other identifier.
                monitor.OnTimer(100 * (selector / 4 % 7));
                break;
        }
    }

    void CheckState() const {
        const std::size_t offset = monitor.ReceiveWriteOffset();
        Check(offset < kReceiveBufferBytes);
        Check(offset <= kMaxStoredBytes);
        Check(monitor.CrcErrors() == observer.rejected);
        Check(display.Text(core::ids::kCrcErrors) == std::to_string(monitor.CrcErrors()));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t escape = data[0];
    Session session;
    session.CheckState();
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == escape && i + 1 < size) {
            session.ApplyEvent(escape, data[++i]);
        } else {
            session.monitor.OnByteReceived(data[i]);
        }
        session.CheckState();
    }
    return 0;
}
