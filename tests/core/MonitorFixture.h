/*
 * Provides the shared test bench: a monitor wired to a display that keeps its state in memory and
 * also journals the calls made on it. Bytes go in through Feed or FeedFrame, pass through the
 * monitor and come out as display calls, which tests read as state through Text and Look or as an
 * ordered list through Journal. The constructor brings both objects to the start-up state and then
 * clears the records, so a test sees only what its own input caused.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/TelemetryMonitor.h"
#include "core/display/ControlIds.h"
#include "core/display/MemoryDisplay.h"
#include "core/protocol/TelemetryFrame.h"

namespace telvix::core {

// This and the next overload must stay in telvix::core, the namespace of their types, for
// GoogleTest to find them.
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

// The rectangle is printed only when the invalidation is limited to one; for the whole window it
// is left out.
inline void PrintTo(const MemoryDisplay::Invalidation& i, std::ostream* os) {
    if (i.wholeWindow) {
        *os << "whole window";
    } else {
        PrintTo(i.rect, os);
    }
}

}  // namespace telvix::core

namespace telvix::test {

// Records every display call as one line of text, in order, and forwards it to the in-memory
// display, so tests can check both the resulting state and the order of the calls.
class JournalDisplay : public core::MemoryDisplay {
  public:
    // The overrides write the journal line first and then call the base class. Without the
    // forwarding, Text, Look and RxLog would no longer reflect what the monitor did.
    void SetText(int id, std::string_view text) override {
        Log("text " + std::to_string(id) + " '" + std::string(text) + "'");
        MemoryDisplay::SetText(id, text);
    }
    void SetBackColor(int id, core::Color color) override {
        Log("back " + std::to_string(id) + " " + ColorName(color));
        MemoryDisplay::SetBackColor(id, color);
    }
    // The flag becomes part of the word, so enabling control 1065 is journalled as "enable 1065".
    void EnableControl(int id, bool enabled) override {
        Log((enabled ? "enable " : "disable ") + std::to_string(id));
        MemoryDisplay::EnableControl(id, enabled);
    }
    void InvalidateRect(const core::Rect& r) override {
        Log("redraw " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
            std::to_string(r.right) + "," + std::to_string(r.bottom));
        MemoryDisplay::InvalidateRect(r);
    }
    void InvalidateAll() override {
        Log("redraw all");
        MemoryDisplay::InvalidateAll();
    }
    void StartTimer(int id, int periodMs) override {
        Log("start timer " + std::to_string(id) + " " + std::to_string(periodMs));
        MemoryDisplay::StartTimer(id, periodMs);
    }
    void StopTimer(int id) override {
        Log("stop timer " + std::to_string(id));
        MemoryDisplay::StopTimer(id);
    }
    void AppendRxLog(std::string_view text) override {
        Log("log '" + std::string(text) + "'");
        MemoryDisplay::AppendRxLog(text);
    }

    // The reference follows later calls and is emptied by ClearJournal, so a test that needs a
    // snapshot must copy it.
    const std::vector<std::string>& Journal() const { return m_journal; }
    void ClearJournal() { m_journal.clear(); }

    // Tests compare these names literally, both in journal lines and through Look. A colour
    // without a name appears as its number.
    static std::string ColorName(core::Color color) {
        switch (color) {
            case core::kWhite:
                return "white";
            case core::kRed:
                return "red";
            case core::kGrey:
                return "grey";
            default:
                return std::to_string(color);
        }
    }

  private:
    void Log(std::string line) { m_journal.push_back(std::move(line)); }

    std::vector<std::string> m_journal;
};

// A monitor in its start-up state: display reset and receive position at the buffer start.
class MonitorFixture : public ::testing::Test {
  protected:
    // The clearing must come last, or calls made by the two resets would stay in the records and
    // shift the positions that tests check.
    MonitorFixture() {
        monitor.ResetDisplay();
        monitor.ResetReceivePosition();
        display.ClearJournal();
        display.ClearInvalidations();
    }

    // The cast keeps bytes above 0x7F in the range 128 to 255 where char is signed. A plain
    // literal ends at its first NUL, so text containing one must come as a std::string built with
    // a length.
    void Feed(std::string_view bytes) {
        for (char c : bytes) {
            monitor.OnByteReceived(static_cast<std::uint8_t>(c));
        }
    }
    // Takes braced byte lists, which may contain zeros, as the replies to module commands do.
    void Feed(const std::vector<std::uint8_t>& bytes) {
        for (std::uint8_t b : bytes) {
            monitor.OnByteReceived(b);
        }
    }
    // A frame with a correct CRC; text runs from the "S" to the last field's blank.
    void FeedFrame(std::string_view text) { Feed(core::EncodeTelemetryFrame(text)); }

    std::string Text(int id) const { return display.Text(id); }
    // Gives "none" while the display holds no background colour for the control.
    std::string Look(int id) const {
        const auto back = display.Background(id);
        return back ? JournalDisplay::ColorName(*back) : "none";
    }

    // Must be declared before the monitor, which is constructed with a reference to it; members
    // are built in this order and destroyed in reverse.
    JournalDisplay display;
    core::TelemetryMonitor monitor{display};
};

}  // namespace telvix::test
