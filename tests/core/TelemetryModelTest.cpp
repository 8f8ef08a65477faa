// The typed telemetry model: the decimal reading of field texts, the events a listener is told
// with the injected clock's times, and a snapshot that always agrees with what the display got.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/display/ControlIds.h"
#include "core/display/FieldControls.h"
#include "core/model/DecimalValue.h"
#include "core/model/TelemetryListener.h"
#include "core/protocol/MonotonicClock.h"
#include "tests/core/MonitorFixture.h"

using namespace telvix::core;

namespace telvix::test {
namespace {

using namespace std::chrono_literals;

// An empty value means that the text must not be read as a number at all, which is different from
// the value 0.
struct ValueCase {
    std::string text;
    FieldLook look;
    std::optional<double> value;
};

TEST(FieldValueTest, ReadsOnlyWholeDecimalNumbersOfNormalFields) {
    // Leading zeros, one sign and a point without digits on one side are accepted; blanks, commas,
    // exponents, hex and words are not. The last two cases show that a readable text still has no
    // value unless its look is Ok. The literals with \xe9 and \0 are split so that the digits
    // after them do not become part of the escape, and the one with the NUL passes its length so
    // that the text does not end there.
    const std::vector<ValueCase> cases{
        {"0850", FieldLook::Ok, 850},
        {"-12.5", FieldLook::Ok, -12.5},
        {"-012", FieldLook::Ok, -12},
        {"+012", FieldLook::Ok, 12},
        {"0123456.789", FieldLook::Ok, 123456.789},
        {"00000.0", FieldLook::Ok, 0},
        {"12.", FieldLook::Ok, 12},
        {".5", FieldLook::Ok, 0.5},
        {"", FieldLook::Ok, std::nullopt},
        {" 12", FieldLook::Ok, std::nullopt},
        {"12 ", FieldLook::Ok, std::nullopt},
        {"1,5", FieldLook::Ok, std::nullopt},
        {"12a", FieldLook::Ok, std::nullopt},
        {"1.2.3", FieldLook::Ok, std::nullopt},
        {"+-1", FieldLook::Ok, std::nullopt},
        {"-", FieldLook::Ok, std::nullopt},
        {".", FieldLook::Ok, std::nullopt},
        {"1e3", FieldLook::Ok, std::nullopt},
        {"0x1A", FieldLook::Ok, std::nullopt},
        {"inf", FieldLook::Ok, std::nullopt},
        {"\xe9"
         "12",
         FieldLook::Ok, std::nullopt},
        {std::string("1\0"
                     "2",
                     3),
         FieldLook::Ok, std::nullopt},
        {"0850", FieldLook::Malformed, std::nullopt},
        {"0850", FieldLook::Inactive, std::nullopt},
    };
    for (const ValueCase& c : cases) {
        EXPECT_EQ(FieldValue(c.text, c.look), c.value) << "'" << c.text << "'";
    }
    // The nearest double, as a decimal text suggests it.
    EXPECT_EQ(ReadDecimal("0.1"), 0.1);
    // 1234.56 has no exact binary form, so plain equality demands the same rounding as the
    // compiler gives the literal; a reader that is off by the last bit fails here.
    EXPECT_EQ(ReadDecimal("001234.56"), 1234.56);
}

// Keeps a copy of every event, with the time it was stamped with.
struct Recorded {
    // Tells which of the members below are meaningful: text goes with "frame", reply with "reply"
    // and crcErrors with "crc_error". Time and state are filled for all three.
    std::string kind;
    EventTime time;
    std::string text;
    TelemetrySnapshot state;
    CommandReply reply;
    // Stays -1 for events without a count, which cannot be mistaken for a real one.
    int crcErrors = -1;
};

class Recorder : public TelemetryListener {
  public:
    void OnFrame(const FrameEvent& event) override {
        // The text is turned into a string of its own, so it can still be compared after the
        // monitor has received more bytes.
        events.push_back({"frame", event.time, std::string(event.text), event.state, {}, -1});
    }
    void OnCrcError(const CrcErrorEvent& event) override {
        events.push_back({"crc_error", event.time, {}, event.state, {}, event.crcErrors});
    }
    void OnReply(const ReplyEvent& event) override {
        events.push_back({"reply", event.time, {}, event.state, event.reply, -1});
    }

    // Grows by one for each event, and a push may move the elements, so references into it do not
    // survive the next event.
    std::vector<Recorded> events;
};

// Each reading is one microsecond later than the one before.
class SteppingClock : public MonotonicClock {
  public:
    // The addition comes before the return, so the first reading is 1 microsecond and not 0. An
    // extra reading anywhere would shift all later stamps.
    std::chrono::nanoseconds Now() override { return m_now += 1us; }

  private:
    std::chrono::nanoseconds m_now{};
};

class TelemetryModelTest : public MonitorFixture {
  protected:
    // The body runs after the recorder and the clock below have been constructed, so the monitor
    // is handed finished objects.
    TelemetryModelTest() { monitor.SetListener(recorder, clock); }
    // The monitor belongs to the base class and outlives the recorder and the clock, so it has to
    // let go of them here, before they are destroyed.
    ~TelemetryModelTest() override { monitor.ClearListener(); }

    // Needs at least one recorded event. The reference is good only until the next event is
    // recorded.
    const Recorded& Last() const { return recorder.events.back(); }

    Recorder recorder;
    SteppingClock clock;
};

TEST_F(TelemetryModelTest, EachEventIsStampedWithTheInjectedClock) {
    FeedFrame("S000000 J045 ");
    // A complete frame with a wrong CRC: it is reported as an error and not as a frame.
    Feed("S000000 J045 Z0000");
    Feed(std::vector<std::uint8_t>{0xB6, 0x41, 0x01, 0x01, 0x07, 0x00});
    ASSERT_EQ(recorder.events.size(), 3u);
    EXPECT_EQ(recorder.events[0].kind, "frame");
    EXPECT_EQ(recorder.events[1].kind, "crc_error");
    EXPECT_EQ(recorder.events[2].kind, "reply");
    for (std::size_t i = 0; i < recorder.events.size(); ++i) {
        // Event 0 carries 1 microsecond, event 1 carries 2 and event 2 carries 3, so the clock is
        // read exactly once per event.
        EXPECT_EQ(recorder.events[i].time, std::chrono::microseconds(i + 1));
    }

    // The fixture's destructor clears the listener again, so a second call has to be harmless.
    monitor.ClearListener();
    FeedFrame("S000000 J046 ");
    EXPECT_EQ(recorder.events.size(), 3u);
}

TEST_F(TelemetryModelTest, AFrameCarriesItsTextAndTheStateAfterDecoding) {
    // The status 19 00 07 has bits 0, 3 and 4 in its first byte, which includes Ignition, and the
    // sleep code in its third. J04A is the one malformed field, and the lamp byte 80 is the first
    // seat belt.
    FeedFrame("S190007 P00000080 H0850 J04A I-012 R045.5 V012.5 ");
    ASSERT_EQ(recorder.events.size(), 1u);
    const Recorded& frame = Last();
    // The event's text is the whole frame with its check trailer, not just the fields.
    EXPECT_EQ(frame.text,
              EncodeTelemetryFrame("S190007 P00000080 H0850 J04A I-012 R045.5 V012.5 "));
    const TelemetrySnapshot& state = frame.state;

    const FieldSnapshot& tacho = state.Field(TelemetryField::Tacho);
    EXPECT_EQ(tacho.text.View(), "0850");
    EXPECT_EQ(tacho.look, FieldLook::Ok);
    EXPECT_EQ(tacho.value, 850);
    const FieldSnapshot& speed = state.Field(TelemetryField::Speed);
    // A malformed field keeps the text as received; only its value is withheld.
    EXPECT_EQ(speed.text.View(), "04A");
    EXPECT_EQ(speed.look, FieldLook::Malformed);
    EXPECT_EQ(speed.value, std::nullopt);
    EXPECT_EQ(state.Field(TelemetryField::Temperature).value, -12);
    EXPECT_EQ(state.Field(TelemetryField::FuelLevel).value, 45.5);
    EXPECT_EQ(state.fuelLevelUnit, LevelUnit::Litres);
    EXPECT_EQ(state.adBlueLevelUnit, LevelUnit::Litres);
    // A field that has not been sent has an empty text and no value, while the harvest fields are
    // marked Inactive until their group is activated.
    EXPECT_EQ(state.Field(TelemetryField::Mileage).text.View(), "");
    EXPECT_EQ(state.Field(TelemetryField::Mileage).value, std::nullopt);
    EXPECT_EQ(state.Field(TelemetryField::HarvestTime).look, FieldLook::Inactive);
    EXPECT_FALSE(state.harvestActive);
    EXPECT_TRUE(state.IsOn(Led::Ignition));
    EXPECT_TRUE(state.IsOn(Led::ModuleAsleep));
    EXPECT_TRUE(state.IsOn(Lamp::SeatBelt1));
    EXPECT_FALSE(state.IsOn(Lamp::SeatBelt2));

    FeedFrame("S000000 G045.5 ");
    // Fuel arrives here as G instead of R, which switches the unit to percent. The AdBlue unit is
    // kept separately and does not follow. Last() is called afresh because this frame may have
    // moved the recorded events.
    EXPECT_EQ(Last().state.fuelLevelUnit, LevelUnit::Percent);
    EXPECT_EQ(Last().state.adBlueLevelUnit, LevelUnit::Litres);
}

TEST_F(TelemetryModelTest, TheFirstHarvestFigureActivatesTheGroupAndEndsEmpty) {
    // WD is the figure that activates the group, and activation leaves its own text empty. WF
    // comes later in the same frame, when the group is already active, so its 14.5 stays.
    FeedFrame("S000000 WD12.34 WF014.5 ");
    const TelemetrySnapshot& first = Last().state;
    EXPECT_TRUE(first.harvestActive);
    EXPECT_EQ(first.Field(TelemetryField::Efficiency).text.View(), "");
    // Empty but no longer Inactive: the activation has changed the look even though the figure is
    // missing.
    EXPECT_EQ(first.Field(TelemetryField::Efficiency).look, FieldLook::Ok);
    EXPECT_EQ(first.Field(TelemetryField::Efficiency).value, std::nullopt);
    EXPECT_EQ(first.Field(TelemetryField::GrainMoisture).value, 14.5);

    FeedFrame("S000000 WD12.34 ");
    // With the group active from the frame before, the same field now keeps its number.
    EXPECT_EQ(Last().state.Field(TelemetryField::Efficiency).value, 12.34);

    monitor.ResetDisplay();
    // Read from the monitor, because Last() still holds the copy taken with the last frame.
    EXPECT_EQ(monitor.Snapshot().Field(TelemetryField::Efficiency).look, FieldLook::Inactive);
    EXPECT_FALSE(monitor.Snapshot().harvestActive);
}

TEST_F(TelemetryModelTest, CrcErrorsAndRepliesCarryTheirCountAndBytes) {
    Feed("S000000 J045 Z0000");
    ASSERT_EQ(Last().kind, "crc_error");
    EXPECT_EQ(Last().crcErrors, 1);
    // The count in the event and the one in its snapshot must agree, so the snapshot is taken
    // after counting.
    EXPECT_EQ(Last().state.crcErrors, 1);

    Feed(std::vector<std::uint8_t>{0xB6, 0x41, 0x0B, 0x00, 0xFF, 0x12});
    ASSERT_EQ(Last().kind, "reply");
    EXPECT_EQ(Last().reply.bytes,
              (std::array<std::uint8_t, 6>{0xB6, 0x41, 0x0B, 0x00, 0xFF, 0x12}));
    EXPECT_EQ(Last().reply.Code(), 0x41);
    EXPECT_EQ(Last().reply.Digits(), (std::array<std::uint8_t, 3>{0x0B, 0x00, 0xFF}));
    // Each of the three bytes is written in decimal without padding and the results are joined: 0B
    // gives 11, 00 gives 0 and FF gives 255, hence "110255".
    EXPECT_EQ(Last().state.programReadback.View(), "110255");
    // A reply takes 30 characters in the log, six bytes of five characters each, such as "0xB6 ".
    // The comparison therefore takes the end of the log and skips the text of the frame before it.
    EXPECT_EQ(ReplyLogText(Last().reply), display.RxLog().substr(display.RxLog().size() - 30));

    // Any other code leaves the read-back as it was.
    Feed(std::vector<std::uint8_t>{0xB6, 0x40, 0x01, 0x01, 0x07, 0x7F});
    EXPECT_EQ(Last().reply.Code(), 0x40);
    EXPECT_FALSE(Last().reply.IsReadProgram());
    EXPECT_EQ(Last().state.programReadback.View(), "110255");
    EXPECT_EQ(ReplyLogText(Last().reply), "0xB6 0x40 0x01 0x01 0x07 0x7F ");
}

// What the model says must be what the display was told: every field's text, its look as the
// colour it got, the units as the labels read, the flags, the count and the read-back.
void ExpectSnapshotMatchesDisplay(const TelemetrySnapshot& state, const MemoryDisplay& display,
                                  const TelemetryMonitor& monitor) {
    // An ASSERT in here leaves only this helper, so after a mismatch the calling test goes on with
    // its next byte.
    for (std::size_t i = 0; i < kTelemetryFieldCount; ++i) {
        const auto field = static_cast<TelemetryField>(i);
        const int id = ControlOf(field);
        const FieldSnapshot& shown = state.Field(field);
        ASSERT_EQ(shown.text.View(), display.Text(id)) << FieldName(field);
        // The look has no counterpart on the display except the background, so each of the three
        // looks is compared through its colour.
        const Color expected = shown.look == FieldLook::Malformed  ? kRed
                               : shown.look == FieldLook::Inactive ? kGrey
                                                                   : kWhite;
        ASSERT_EQ(display.Background(id), expected) << FieldName(field);
        // The value is worked out again from the text on the display, which ties the number in the
        // model to what is shown.
        ASSERT_EQ(shown.value, FieldValue(display.Text(id), shown.look)) << FieldName(field);
    }
    // Only the litres label ends in "[l]", so the comparison of the two conditions covers both
    // units.
    ASSERT_EQ(state.fuelLevelUnit == LevelUnit::Litres,
              display.Text(ids::kFuelLevelLabel).ends_with("[l]"));
    ASSERT_EQ(state.adBlueLevelUnit == LevelUnit::Litres,
              display.Text(ids::kAdBlueLevelLabel).ends_with("[l]"));
    ASSERT_EQ(state.harvestActive, display.Enabled(ids::kHarvestGroup));
    for (std::size_t i = 0; i < kLedCount; ++i) {
        // The snapshot holds plain on or off, while the monitor's flags are numbers of which any
        // non-zero one means on.
        ASSERT_EQ(state.leds[i], monitor.Indicators()[static_cast<Led>(i)] != 0) << i;
    }
    for (std::size_t i = 0; i < kLampCount; ++i) {
        ASSERT_EQ(state.lamps[i], monitor.Indicators()[static_cast<Lamp>(i)] != 0) << i;
    }
    ASSERT_EQ(std::to_string(state.crcErrors), display.Text(ids::kCrcErrors));
    ASSERT_EQ(state.programReadback.View(), display.Text(ids::kProgramReadback));
}

// Fields of every letter, well-formed or not, in frames that pass or fail their CRC, replies,
// noise and resets, from a fixed seed.
std::string RandomStream(std::mt19937& random, int pieces) {
    // Well-formed fields are mixed with ones of wrong length, with a comma, a carriage return or a
    // byte above 0x7F inside, with unfinished ones such as "W", and with an empty one that leaves
    // just a blank.
    const std::vector<std::string> fields{"A001234.56",
                                          "B1234567",
                                          "C0123456.789",
                                          "D12",
                                          "E0001234.5",
                                          "F00012345.",
                                          "G045.5",
                                          "G4,5.5",
                                          "H0850",
                                          "H850",
                                          "I-012",
                                          "I0123",
                                          "J045",
                                          "J04A",
                                          "K01234.5",
                                          "L01234.56",
                                          "M99999.9",
                                          "N\xff"
                                          "1234.5",
                                          "O00001.0",
                                          "P3FFF0FC0",
                                          "P00003000",
                                          "R062.0",
                                          "U012.5",
                                          "V012.5",
                                          "V0\r2.5",
                                          "S190000",
                                          "S000007",
                                          "WA03",
                                          "WB000012.50",
                                          "WC000004.25",
                                          "WD12.34",
                                          "WE000100.00",
                                          "WF014.5",
                                          "WFx14.5",
                                          "WG1",
                                          "W",
                                          "Q1",
                                          "T2",
                                          ""};
    std::string stream;
    for (int i = 0; i < pieces; ++i) {
        // One piece in ten is a reply, one is noise, one is a frame with a broken CRC and the
        // other seven are good frames. The generator is used directly, without a distribution,
        // because its sequence for a seed is fixed by the standard.
        const unsigned kind = random() % 10;
        if (kind == 0) {
            // The code is 0x40 or 0x41, so about half of the replies change the read-back. Braces
            // evaluate their elements from left to right, which keeps the stream the same for a
            // given seed.
            stream += std::string{'\xB6',
                                  static_cast<char>(0x40 + random() % 2),
                                  static_cast<char>(random() % 12),
                                  static_cast<char>(random() % 12),
                                  static_cast<char>(random()),
                                  '\x00'};
        } else if (kind == 1) {
            stream += static_cast<char>(random() % 0x50);  // noise, never "S" or 0xB6
        } else {
            // The two status fields differ in the ignition bit, so successive frames switch it on
            // and off and go through the clearing of the lamps.
            std::string text = "S" + std::string(random() % 2 ? "090000 " : "000000 ");
            // Zero to seven fields, drawn independently, so a field can appear twice in a frame
            // and in any order.
            for (unsigned n = random() % 8; n > 0; --n) {
                text += fields[random() % fields.size()] + " ";
            }
            std::string frame = EncodeTelemetryFrame(text);
            if (kind == 2) {
                // A 0 becomes 1 and anything else becomes 0, so the last check digit is certain to
                // change.
                frame.back() = frame.back() == '0' ? '1' : '0';
            }
            stream += frame;
        }
    }
    return stream;
}

TEST_F(TelemetryModelTest, TheSnapshotAlwaysAgreesWithTheDisplay) {
    std::mt19937 random(20261215);
    for (int round = 0; round < 20; ++round) {
        // Taken anew each round. Until the round's first event, Last() would be missing or would
        // describe the state before the reset.
        const std::size_t before = recorder.events.size();
        for (char c : RandomStream(random, 40)) {
            monitor.OnByteReceived(static_cast<std::uint8_t>(c));
            // Once the round has an event the comparison runs after every byte, not just when an
            // event arrives. A byte that changed the display in the middle of a frame without an
            // event would fail here too.
            if (recorder.events.size() != before) {
                ExpectSnapshotMatchesDisplay(Last().state, display, monitor);
            }
        }
        // More than ten events per round, so the comparison above cannot pass by never being
        // reached.
        ASSERT_GT(recorder.events.size(), before + 10);
        monitor.ResetDisplay();
        // A reset tells the listener nothing, so the state after it is taken from the monitor
        // itself.
        ExpectSnapshotMatchesDisplay(monitor.Snapshot(), display, monitor);
    }
}

}  // namespace
}  // namespace telvix::test
