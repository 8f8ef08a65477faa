/*
 * Checks how telemetry fields reach the display, by sending whole frames through the monitor and
 * reading back the text, the background colour and the order of the display calls. The field tests
 * build on MonitorFixture, so each frame passes the CRC check and the decoder before
 * JournalDisplay records the outcome. State carries over from frame to frame within a test, which
 * is why some tests send a preparing frame or clear the journal first. The last two tests call the
 * shape check and the hex conversion directly, without a monitor.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/display/FieldShape.h"
#include "core/display/HarvestGroup.h"
#include "tests/core/MonitorFixture.h"

using namespace telvix::core;

namespace telvix::test {
namespace {

// One field sent on its own and what its control must hold afterwards. The shown text is exact,
// including a blank that was taken along, and look is a colour name as ColorName gives it: "white"
// for a well-formed value, "red" for a malformed one.
struct NumericCase {
    const char* field;  // as it stands in the frame, without the blank that ends it
    int fieldId;
    const char* shown;
    const char* look;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NumericCase. A failing parameter is then reported by its field, such as "H850", and not as raw
// bytes.
void PrintTo(const NumericCase& c, std::ostream* os) {
    *os << '"' << c.field << '"';
}

class NumericFields : public MonitorFixture, public ::testing::WithParamInterface<NumericCase> {};

// Text and colour are checked separately because a malformed value is still shown: "G04.55" puts
// 04.55 on the fuel level, but in red.
TEST_P(NumericFields, ShowTheValueAsItStandsAndMarkItsShape) {
    const NumericCase& c = GetParam();
    // Without this frame the harvester cases would fail, since the figure that activates the group
    // is emptied again by the activation.
    FeedFrame("S000000 WB000000.00 ");  // harvest group active
    ASSERT_EQ(monitor.CrcErrors(), 0);
    FeedFrame("S000000 " + std::string(c.field) + " ");
    EXPECT_EQ(Text(c.fieldId), c.shown);
    EXPECT_EQ(Look(c.fieldId), c.look);
}

// How many characters are shown depends on the kind of field, not on what arrives. An axle weight
// takes seven, so "K01234.56" shows 01234.5 and loses its last digit; an AdBlue level takes five,
// so "V12.5" takes its ending blank along. Letters that share a control, such as A and B for the
// life time, use the same width.
INSTANTIATE_TEST_SUITE_P(
    Layouts, NumericFields,
    ::testing::Values(
        NumericCase{"A123456.78", ids::kLifeTime, "123456.78", "white"},
        NumericCase{"B000001.50", ids::kLifeTime, "000001.50", "white"},
        NumericCase{"A1234567.8", ids::kLifeTime, "1234567.8", "red"},
        NumericCase{"C1234567.890", ids::kMileage, "1234567.890", "white"},
        NumericCase{"D0000001.000", ids::kMileage, "0000001.000", "white"},
        NumericCase{"C1234567,890", ids::kMileage, "1234567,890", "red"},
        NumericCase{"E1234567.8", ids::kFuelConsumption, "1234567.8", "white"},
        NumericCase{"F0000000.0", ids::kFuelConsumption, "0000000.0", "white"},
        NumericCase{"E123456.78", ids::kFuelConsumption, "123456.78", "red"},
        NumericCase{"G045.5", ids::kFuelLevel, "045.5", "white"},
        NumericCase{"G04.55", ids::kFuelLevel, "04.55", "red"},
        NumericCase{"H0850", ids::kTacho, "0850", "white"},
        NumericCase{"H850", ids::kTacho, "850 ", "red"},  // short: shows the blank after it
        NumericCase{"H08.5", ids::kTacho, "08.5", "red"},
        NumericCase{"I-012", ids::kTemperature, "-012", "white"},
        NumericCase{"I+021", ids::kTemperature, "+021", "white"},
        NumericCase{"I0123", ids::kTemperature, "0123", "red"},
        NumericCase{"I-0.2", ids::kTemperature, "-0.2", "red"},
        NumericCase{"J045", ids::kSpeed, "045", "white"},
        NumericCase{"J04A", ids::kSpeed, "04A", "red"},
        NumericCase{"J0450", ids::kSpeed, "045", "red"},  // long: shows its first characters
        NumericCase{"K01234.5", ids::kAxle1Weight, "01234.5", "white"},
        NumericCase{"K01234.56", ids::kAxle1Weight, "01234.5", "red"},
        NumericCase{"L00100.0", ids::kAxle2Weight, "00100.0", "white"},
        NumericCase{"M00200.0", ids::kAxle3Weight, "00200.0", "white"},
        NumericCase{"N00300.0", ids::kAxle4Weight, "00300.0", "white"},
        NumericCase{"O00400.0", ids::kAxle5Weight, "00400.0", "white"},
        NumericCase{"O0400.00", ids::kAxle5Weight, "0400.00", "red"},
        NumericCase{"R045.5", ids::kFuelLevel, "045.5", "white"},
        NumericCase{"U012.5", ids::kAdBlueLevel, "012.5", "white"},
        NumericCase{"V012.5", ids::kAdBlueLevel, "012.5", "white"},
        NumericCase{"V12.5", ids::kAdBlueLevel, "12.5 ", "red"},
        NumericCase{"WB000123.45", ids::kHarvestTime, "000123.45", "white"},
        NumericCase{"WB00012.345", ids::kHarvestTime, "00012.345", "red"},
        NumericCase{"WC000045.67", ids::kHarvestedArea, "000045.67", "white"},
        NumericCase{"WD12.34", ids::kEfficiency, "12.34", "white"},
        NumericCase{"WD1234", ids::kEfficiency, "1234 ", "red"},
        NumericCase{"WE000001.50", ids::kGrainAmount, "000001.50", "white"},
        NumericCase{"WF014.5", ids::kGrainMoisture, "014.5", "white"},
        NumericCase{"WF14.5", ids::kGrainMoisture, "14.5 ", "red"},
        NumericCase{"WF01.45", ids::kGrainMoisture, "01.45", "red"}));

// A mileage takes eleven characters, as in "1234567.890", but here fewer are stored from the value
// onwards, so the text must stop where the stored bytes end.
TEST_F(MonitorFixture, AShortLastFieldShowsTheTrailerUpToTheEndOfTheStoredBytes) {
    const std::string frame = EncodeTelemetryFrame("S000000 C1 ");
    // The encoded frame ends with its last CRC digit. The CR LF expected below is not fed; it is
    // added to the stored frame on reception.
    Feed(frame);
    // One digit, the blank, then "Z", the CRC and CR LF: nine characters, ended by the NUL.
    EXPECT_EQ(Text(ids::kMileage), "1 " + frame.substr(frame.size() - 5) + "\r\n");
    EXPECT_EQ(Look(ids::kMileage), "red");
}

struct UnitCase {
    const char* field;
    int labelId;
    const char* label;
};

// A short field switches the label too: "R4" and a bare "V" still select litres, although their
// values are malformed.
TEST_F(MonitorFixture, LevelFieldsSwitchTheirUnitLabel) {
    // The order matters: each case needs a different unit from the one before it on the same
    // label, so a label left over from the previous case cannot pass.
    for (const UnitCase& c : {UnitCase{"R045.5", ids::kFuelLevelLabel, "Fuel Level [l]"},
                              UnitCase{"G045.5", ids::kFuelLevelLabel, "Fuel Level [%]"},
                              UnitCase{"R4", ids::kFuelLevelLabel, "Fuel Level [l]"},
                              UnitCase{"V012.5", ids::kAdBlueLevelLabel, "AdBlue Level [l]"},
                              UnitCase{"U012.5", ids::kAdBlueLevelLabel, "AdBlue Level [%]"},
                              UnitCase{"V", ids::kAdBlueLevelLabel, "AdBlue Level [l]"}}) {
        // One display serves all cases, so the journal must be emptied for the positions checked
        // below to belong to this frame.
        display.ClearJournal();
        FeedFrame("S000000 " + std::string(c.field) + " ");
        EXPECT_EQ(Text(c.labelId), c.label) << c.field;
        // Value, label, background: the label is set between the two.
        const auto& journal = display.Journal();
        // The fourth entry is the receive log append. This has to be an ASSERT because the next
        // line indexes the journal.
        ASSERT_EQ(journal.size(), 4u) << c.field;
        EXPECT_EQ(journal[1], "text " + std::to_string(c.labelId) + " '" + c.label + "'");
    }
}

// The activating figure is written and coloured first, and only then does the activation whiten
// all harvest fields, empty them and enable the captions. The figure is therefore wiped by the
// activation it caused, and the journal pins that order.
TEST_F(MonitorFixture, HarvestFigureActivatesTheGroupAndEndsEmpty) {
    FeedFrame("S000000 WD12.34 ");
    EXPECT_TRUE(monitor.HarvestActive());
    std::vector<std::string> expected{"text 1065 '12.34'", "back 1065 white"};
    for (int field : kHarvestFields) {
        expected.push_back("back " + std::to_string(field) + " white");
    }
    // Emptying is a second pass over the fields, after all of them have been whitened; merging the
    // two loops would expect a different order of calls.
    for (int field : kHarvestFields) {
        expected.push_back("text " + std::to_string(field) + " ''");
    }
    for (int caption : kHarvestCaptions) {
        expected.push_back("enable " + std::to_string(caption));
    }
    // A copy, because the last entry is removed before the comparison and Journal() gives only a
    // const reference.
    std::vector<std::string> journal = display.Journal();
    journal.pop_back();  // the receive log append
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(Text(ids::kEfficiency), "");

    // The group is active now, so the same frame causes just the value, its background and the log
    // append, and the figure stays visible.
    display.ClearJournal();
    FeedFrame("S000000 WD12.34 ");
    EXPECT_EQ(Text(ids::kEfficiency), "12.34");
    EXPECT_EQ(display.Journal().size(), 3u);  // no second activation
}

// The activation happens while WB is handled, in the middle of the frame. WB is emptied by it,
// whereas WC comes later in the same frame and keeps its text.
TEST_F(MonitorFixture, FiguresAfterTheActivatingOneShowNormally) {
    FeedFrame("S000000 WB000123.45 WC000045.67 WX1 ");
    EXPECT_EQ(Text(ids::kHarvestTime), "");
    EXPECT_EQ(Text(ids::kHarvestedArea), "000045.67");
    EXPECT_EQ(Look(ids::kHarvestedArea), "white");
    EXPECT_TRUE(display.Enabled(ids::kHarvestGroup));
}

// The frame also covers a "W" with nothing after it and one followed by a lower-case letter. A
// leading "W" alone must not be enough to activate the group.
TEST_F(MonitorFixture, HarvesterLampsAndUnknownHarvesterFieldsDoNotActivateTheGroup) {
    FeedFrame("S000000 WA03 WG12.34 W Wz ");
    EXPECT_FALSE(monitor.HarvestActive());
    EXPECT_FALSE(display.Enabled(ids::kHarvestGroup));
}

// Letters are case-sensitive here: "j045" must not touch the speed that "J045" sets. Codes at and
// above 0x7F are ignored as well, so the log append is the only call left.
TEST_F(MonitorFixture, FieldsWithoutHandlingChangeNothing) {
    FeedFrame("S000000 J045 ");
    display.ClearJournal();
    FeedFrame("S000000 q123 j045 Q0123 T0123 WG12.34 \x7F \xC8 ");
    ASSERT_EQ(display.Journal().size(), 1u);
    EXPECT_EQ(display.Journal()[0].substr(0, 4), "log ");
}

TEST_F(MonitorFixture, OnlyFieldsEndedByABlankAreHandled) {
    FeedFrame("S000000  J045");  // touches the "Z"; the double blank is an empty field
    EXPECT_EQ(Text(ids::kSpeed), "");
    // The same value with a blank after it is accepted, which shows that the missing end, not the
    // empty field before it, kept the first frame from being shown.
    FeedFrame("S000000  J045  ");
    EXPECT_EQ(Text(ids::kSpeed), "045");
}

// Fields are applied from left to right, so the speed ends as 04A in red although a well-formed
// 045 came first in the same frame.
TEST_F(MonitorFixture, ALaterFieldOverridesAnEarlierOne) {
    FeedFrame("S000000 J045 H0850 J04A ");
    EXPECT_EQ(Text(ids::kSpeed), "04A");
    EXPECT_EQ(Look(ids::kSpeed), "red");
    FeedFrame("S000000 H0900 ");  // a field the frame does not carry stays as it was
    EXPECT_EQ(Text(ids::kSpeed), "04A");
    EXPECT_EQ(Look(ids::kSpeed), "red");
}

// Positions count from the byte before the value, which has index 0. In "G045.5 " the point is at
// index 4, and pointAt 0 means that no point is expected. In sign mode that position must hold "+"
// or "-" instead of a point. A lone blank makes start and end equal and must count as malformed.
TEST(FieldIsMalformed, ChecksLengthPointSignAndDigits) {
    struct Case {
        std::string field;  // from the byte before the value up to the blank
        std::uint8_t length;
        std::uint8_t pointAt;
        bool signMode;
        bool malformed;
    };
    const Case cases[] = {
        {"H0850 ", 4, 0, false, false},  {"H850 ", 4, 0, false, true},
        {"H08501 ", 4, 0, false, true},  {"H08a0 ", 4, 0, false, true},
        {"G045.5 ", 5, 4, false, false}, {"G0455. ", 5, 4, false, true},
        {"G045+5 ", 5, 4, false, true},  {"I-012 ", 4, 1, true, false},
        {"I+012 ", 4, 1, true, false},   {"I.012 ", 4, 1, true, true},
        {"I0123 ", 4, 1, true, true},    {"I--12 ", 4, 1, true, true},
        {"D12.34 ", 5, 3, false, false}, {" ", 5, 3, false, true},
    };
    for (const Case& c : cases) {
        const auto* start = reinterpret_cast<const std::uint8_t*>(c.field.data());
        // The end pointer addresses the blank itself, not the byte after it, so for a value of the
        // right length it lies length + 1 bytes after start: 5 for "H0850 ".
        const auto* end = start + c.field.size() - 1;
        EXPECT_EQ(FieldIsMalformed(start, end, c.length, c.pointAt, c.signMode), c.malformed)
            << c.field;
    }
}

// The result is high * 16 + low, cut to eight bits. For 'a' and '0' that is 49 * 16 = 784, which
// leaves 0x10; two blanks give -16 * 16 - 16 = -272, which leaves 0xF0.
TEST(HexPairToByte, ReadsUpperCaseDigitsAndPassesOtherCharactersThrough) {
    struct Case {
        char high;
        char low;
        std::uint8_t byte;
    };
    const Case cases[] = {
        {'3', 'F', 0x3F},    {'0', '0', 0x00},   {'F', 'F', 0xFF},
        {'A', '5', 0xA5},    {'0', 'a', 0x31},  // lower case is its code minus 48
        {'a', '0', 0x10},    {'G', '0', 0x70},   {' ', ' ', 0xF0},
        {'\xC8', '0', 0x80},  // bytes above 0x7F count as negative characters
        {'0', '\xFF', 0xCF}, {'\0', '\0', 0xD0},
    };
    for (const Case& c : cases) {
        // The characters are printed as numbers because some of them, such as NUL, would be
        // unreadable in a failure message.
        EXPECT_EQ(HexPairToByte(c.high, c.low), c.byte) << int(c.high) << " " << int(c.low);
    }
}

}  // namespace
}  // namespace telvix::test
