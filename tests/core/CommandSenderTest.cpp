#include "core/protocol/CommandSender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/TelemetryMonitor.h"
#include "core/display/MemoryDisplay.h"
#include "core/protocol/ByteToHex.h"
#include "core/protocol/TelemetryFrame.h"

namespace telvix::core {
namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

// Every reading moves the clock on by a fixed step, as a busy loop sees a real clock move.
class FakeClock : public MonotonicClock {
  public:
    // The step is what lets a pause end here, since a clock that stood still would keep a waiting
    // loop running forever.
    nanoseconds Now() override {
        ++reads;
        now += step;
        return now;
    }
    nanoseconds now{1'000'000'000};
    nanoseconds step = microseconds(1000);
    // Zero after a command proves that the sender never consulted the clock, and so did not pause.
    int reads = 0;
};

// Queue and log share one journal, so their interleaving is visible.
struct Journal {
    std::vector<std::string> lines;
};

class FakeLink : public LinkQueue {
  public:
    FakeLink(Journal& journal, FakeClock& clock) : m_journal(journal), m_clock(clock) {}
    bool IsRunning() const override { return running; }
    void QueueByte(std::uint8_t byte) override {
        bytes.push_back(byte);
        // Reads the field and not Now(), so that stamping a byte neither moves the clock nor
        // counts as a reading.
        times.push_back(m_clock.now);
        m_journal.lines.push_back("queue " + ByteToHex(byte));
    }
    bool running = true;
    std::vector<std::uint8_t> bytes;
    std::vector<nanoseconds> times;

  private:
    Journal& m_journal;
    FakeClock& m_clock;
};

class FakeLog : public TransmitLog {
  public:
    explicit FakeLog(Journal& journal) : m_journal(journal) {}
    void Append(std::string_view text) override {
        appends.emplace_back(text);
        m_journal.lines.push_back("log '" + std::string(text) + "'");
    }
    // An unexpected colour is written as "?", so it shows up as a difference in the journal. The
    // appends list holds plain and coloured text alike and cannot tell them apart.
    void AppendColored(std::string_view text, Color insert, Color after) override {
        appends.emplace_back(text);
        m_journal.lines.push_back("colored '" + std::string(text) + "' " +
                                  (insert == kRed ? "red" : "?") + " then " +
                                  (after == kBlack ? "black" : "?"));
    }
    std::vector<std::string> appends;

  private:
    Journal& m_journal;
};

class Commands : public ::testing::Test {
  protected:
    void SetAsleep(bool asleep) { indicators[Led::ModuleAsleep] = asleep ? 1 : 0; }

    // The declaration order matters: the link and the log keep references to the journal and the
    // clock, and the sender is built from all of these, so it comes last.
    Journal journal;
    FakeClock clock;
    FakeLink link{journal, clock};
    FakeLog log{journal};
    IndicatorTable indicators;
    CommandSender sender{link, log, clock, indicators};
};

// The press field is a plain function pointer, so the lambdas in the table cannot capture
// anything.
struct ButtonCase {
    const char* name;
    void (*press)(CommandSender&);
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> log;
};

// GoogleTest finds this by argument lookup and names the case in its messages instead of dumping
// the bytes of the struct.
void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class Buttons : public Commands, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(Buttons, QueueTheirFrameAndLogItsLine) {
    GetParam().press(sender);
    EXPECT_EQ(link.bytes, GetParam().bytes);
    EXPECT_EQ(log.appends, GetParam().log);
    EXPECT_EQ(clock.reads, 0);  // awake: no pause
}

// The last byte is the sum of the five before it, cut to seven bits. For program 117 the digits go
// out as 01 01 07, and B6 + 40 + 01 + 01 + 07 = FF, which gives 7F. For 999 the sum is 111 in hex,
// which gives 11. The log gets the first five bytes in one piece and the checksum with the line
// end in another.
INSTANTIATE_TEST_SUITE_P(
    Frames, Buttons,
    ::testing::Values(ButtonCase{"WriteProgram117",
                                 [](CommandSender& s) { s.OnWriteProgram(117); },
                                 {0xB6, 0x40, 0x01, 0x01, 0x07, 0x7F},
                                 {"B6 40 01 01 07 ", "7F\n"}},
                      ButtonCase{"WriteProgram111",
                                 [](CommandSender& s) { s.OnWriteProgram(111); },
                                 {0xB6, 0x40, 0x01, 0x01, 0x01, 0x79},
                                 {"B6 40 01 01 01 ", "79\n"}},
                      ButtonCase{"WriteProgram999",
                                 [](CommandSender& s) { s.OnWriteProgram(999); },
                                 {0xB6, 0x40, 0x09, 0x09, 0x09, 0x11},
                                 {"B6 40 09 09 09 ", "11\n"}},
                      ButtonCase{"ReadProgram",
                                 [](CommandSender& s) { s.OnReadProgram(); },
                                 {0xB6, 0x41, 0x00, 0x00, 0x00, 0x77},
                                 {"B6 41 00 00 00 ", "77\n"}},
                      ButtonCase{"Reset",
                                 [](CommandSender& s) { s.OnResetModule(); },
                                 {0xB6, 0x40, 0x00, 0x00, 0x00, 0x76},
                                 {"B6 40 00 00 00 ", "76\n"}},
                      ButtonCase{"ClearB",
                                 [](CommandSender& s) { s.OnClearB(); },
                                 {0xB6, 0x40, 0x0B, 0x0B, 0x0B, 0x17},
                                 {"B6 40 0B 0B 0B ", "17\n"}},
                      ButtonCase{"ClearF",
                                 [](CommandSender& s) { s.OnClearF(); },
                                 {0xB6, 0x40, 0x0F, 0x0F, 0x0F, 0x23},
                                 {"B6 40 0F 0F 0F ", "23\n"}},
                      ButtonCase{"ClearD",
                                 [](CommandSender& s) { s.OnClearD(); },
                                 {0xB6, 0x40, 0x0D, 0x0D, 0x0D, 0x1D},
                                 {"B6 40 0D 0D 0D ", "1D\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Commands, WakesASleepingModuleWithAByteAndAPause) {
    SetAsleep(true);
    sender.OnReadProgram();
    // The order is part of the check: the wake byte must be queued before the pause, and the frame
    // after it. The checksum is logged before it is queued, unlike the five bytes ahead of it.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"queue 00", "log '00 '",
                                        "colored '5ms delay to wake the module\n' red then black",
                                        "queue B6", "queue 41", "queue 00", "queue 00", "queue 00",
                                        "log 'B6 41 00 00 00 '", "log '77\n'", "queue 77"}));
    ASSERT_EQ(link.times.size(), 7u);
    EXPECT_GE(link.times[1] - link.times[0], microseconds(5700));
    // The fake clock moves in whole milliseconds, so the gap can only be 6 or 7 ms here. Two steps
    // of slack leave room for the reading that starts the pause and for the overshoot of the one
    // that ends it.
    EXPECT_LT(link.times[1] - link.times[0], microseconds(5700) + 2 * clock.step);
}

TEST_F(Commands, WakesWithoutLoggingWhenTheLogIsOff) {
    SetAsleep(true);
    // Turning the log off silences the wake-up lines too, but must not drop the wake byte or
    // shorten the pause.
    sender.SetShowLog(false);
    sender.OnWriteProgram(117);
    EXPECT_EQ(link.bytes, (std::vector<std::uint8_t>{0x00, 0xB6, 0x40, 0x01, 0x01, 0x07, 0x7F}));
    EXPECT_GE(link.times[1] - link.times[0], microseconds(5700));
    EXPECT_TRUE(log.appends.empty());
}

TEST_F(Commands, EveryCommandWhileAsleepGetsItsOwnWakeUp) {
    SetAsleep(true);
    sender.OnClearB();
    sender.OnClearD();
    // Sending does not clear the asleep indicator, so each command costs seven bytes. Index 7 is
    // the second wake byte and index 8 the start of the second frame.
    ASSERT_EQ(link.bytes.size(), 14u);
    EXPECT_EQ(link.bytes[7], 0x00);
    EXPECT_GE(link.times[8] - link.times[7], microseconds(5700));
}

TEST_F(Commands, DoNothingWhileTheWorkerIsNotRunning) {
    link.running = false;
    // Asleep is tried as well because waking has its own path: with the link stopped it must
    // neither queue the wake byte, nor log, nor pause.
    for (bool asleep : {false, true}) {
        SetAsleep(asleep);
        sender.OnWriteProgram(117);
        sender.OnReadProgram();
        sender.SendCommand(1, 2, 3, 4, 5);
    }
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_EQ(clock.reads, 0);
}

TEST(CommandPause, LastsAtLeast5700MicrosecondsOnTheSteadyClock) {
    struct NullLink : LinkQueue {
        bool IsRunning() const override { return true; }
        void QueueByte(std::uint8_t) override {}
    } link;
    struct NullLog : TransmitLog {
        void Append(std::string_view) override {}
        void AppendColored(std::string_view, Color, Color) override {}
    } log;
    SteadyClock clock;
    IndicatorTable indicators;
    indicators[Led::ModuleAsleep] = 1;
    CommandSender sender(link, log, clock, indicators);

    // Only a lower bound is checked, since a busy machine can stretch the real pause by any
    // amount.
    const auto start = std::chrono::steady_clock::now();
    sender.OnReadProgram();
    EXPECT_GE(std::chrono::steady_clock::now() - start, microseconds(5700));
}

TEST_F(Commands, FollowTheSleepReportOfTheTelemetry) {
    MemoryDisplay display;
    TelemetryMonitor monitor(display);
    monitor.ResetDisplay();
    // This sender reads the monitor's table, not the fixture's, so only the telemetry fed in
    // decides whether it wakes the module.
    CommandSender wired(link, log, clock, monitor.Indicators());
    const auto feed = [&monitor](const std::string& text) {
        for (char c : EncodeTelemetryFrame(text)) {
            monitor.OnByteReceived(static_cast<std::uint8_t>(c));
        }
    };
    feed("S000007 ");
    wired.OnResetModule();
    EXPECT_EQ(link.bytes.front(), 0x00);
    // One wake byte and a frame of six.
    EXPECT_EQ(link.bytes.size(), 7u);
    feed("S000000 ");
    // Emptied so that the second count covers the awake command alone: six bytes, with no wake
    // byte.
    link.bytes.clear();
    wired.OnResetModule();
    EXPECT_EQ(link.bytes.size(), 6u);
}

}  // namespace
}  // namespace telvix::core
