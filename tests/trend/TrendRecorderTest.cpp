// The recorder turns the monitor's events into samples: a number per frame series, gaps for
// malformed, empty and inactive values, levels split by unit, and the CRC error rate per minute.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/trend/TrendFeed.h"
#include "trend/TrendHistory.h"
#include "trend/TrendInput.h"
#include "trend/TrendRecorder.h"

using namespace telvix::trend;

namespace telvix::test {
namespace {

using namespace std::chrono_literals;

constexpr std::optional<double> kNoSample = std::nullopt;

// Turns NaN into nullopt, because two empty optionals compare equal and two NaNs do not. This lets
// EXPECT_EQ check for numbers and gaps alike.
std::optional<double> Sample(const TrendHistory& history, TrendSeries series, std::size_t row) {
    const double value = history.Series(series).ValueAt(row);
    return std::isnan(value) ? kNoSample : std::optional<double>(value);
}

struct FrameCase {
    const char* what;
    std::string text;  // the frame after the first, which sets up known values
    TrendSeries series;
    std::optional<double> expected;
};

class FrameSamples : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameSamples, TakeEachFieldsNumberOrAGap) {
    const FrameCase& c = GetParam();
    TrendHistory history;
    TrendRecorder recorder(history);
    TrendFeed feed(recorder);
    // Gives known values to some fields, among them a level in percent, so that a case can tell a
    // kept value from a gap. It carries no mileage and no harvest figure, which the cases for
    // fields never sent depend on.
    feed.Frame(0s, "S000000 H0850 J045 I+021 G045.5 U012.0 K01234.5 ");
    feed.Frame(1s, c.text);

    // The second frame must add a row even when its field is malformed; the fault shows as a gap
    // in that row, not as a missing row.
    ASSERT_EQ(history.Frames().Size(), 2u);
    EXPECT_EQ(history.Frames().TimeAt(1), core::EventTime(1s));
    EXPECT_EQ(Sample(history, c.series, 1), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FrameSamples,
    testing::Values(
        FrameCase{"well-formed", "S000000 H1234 ", TrendSeries::Tacho, 1234},
        FrameCase{"signed", "S000000 I-012 ", TrendSeries::Temperature, -12},
        FrameCase{"a field not carried keeps what is shown", "S000000 ", TrendSeries::Speed, 45},
        FrameCase{"malformed digit is a gap, not zero", "S000000 J04A ", TrendSeries::Speed,
                  kNoSample},
        FrameCase{"too short is a gap", "S000000 H850 ", TrendSeries::Tacho, kNoSample},
        FrameCase{"missing sign is a gap", "S000000 I0123 ", TrendSeries::Temperature, kNoSample},
        FrameCase{"field never sent is a gap", "S000000 ", TrendSeries::Mileage, kNoSample},
        FrameCase{"mileage keeps all its digits", "S000000 C1234567.891 ", TrendSeries::Mileage,
                  1234567.891},
        FrameCase{"level in percent", "S000000 G050.5 ", TrendSeries::FuelLevelPercent, 50.5},
        FrameCase{"level in percent leaves litres a gap", "S000000 G050.5 ",
                  TrendSeries::FuelLevelLitres, kNoSample},
        FrameCase{"level in litres", "S000000 R080.0 ", TrendSeries::FuelLevelLitres, 80},
        FrameCase{"level in litres leaves percent a gap", "S000000 R080.0 ",
                  TrendSeries::FuelLevelPercent, kNoSample},
        FrameCase{"AdBlue in litres", "S000000 V010.5 ", TrendSeries::AdBlueLevelLitres, 10.5},
        FrameCase{"axle", "S000000 O00100.5 ", TrendSeries::Axle5Weight, 100.5},
        FrameCase{"harvest figure while the group is inactive", "S000000 ", TrendSeries::Efficiency,
                  kNoSample},
        FrameCase{"the field that activates the group ends empty", "S000000 WD12.34 ",
                  TrendSeries::Efficiency, kNoSample},
        FrameCase{"a later figure of the activating frame counts", "S000000 WD12.34 WF012.5 ",
                  TrendSeries::GrainMoisture, 12.5}));

// The first WD field only activates the group and leaves its own figure empty, so row 0 is a gap.
// The same field sent again gives 12.34 in row 1. Once the group is active, a malformed digit is a
// gap as for any other field, as row 2 shows.
TEST(TrendRecorderTest, HarvestFiguresCountOnceTheGroupIsActive) {
    TrendHistory history;
    TrendRecorder recorder(history);
    TrendFeed feed(recorder);
    feed.Frame(0s, "S000000 WD12.34 ");
    feed.Frame(1s, "S000000 WD12.34 ");
    feed.Frame(2s, "S000000 WD1x.34 ");
    EXPECT_EQ(Sample(history, TrendSeries::Efficiency, 0), kNoSample);
    EXPECT_EQ(Sample(history, TrendSeries::Efficiency, 1), 12.34);
    EXPECT_EQ(Sample(history, TrendSeries::Efficiency, 2), kNoSample);
}

TEST(TrendRecorderTest, CountsCrcErrorsPerMinuteWithGapsForSilentMinutes) {
    TrendHistory history;
    TrendRecorder recorder(history);
    TrendFeed feed(recorder);
    const std::string frame = "S000000 H0850 ";
    feed.Frame(10s, frame);  // the origin: minutes count from here
    feed.BadFrame(20s, frame);
    feed.BadFrame(69s, frame);   // still the first minute
    feed.BadFrame(70s, frame);   // the second minute
    feed.Frame(130s, frame);     // third minute: frames, no errors
    feed.BadFrame(250s, frame);  // fifth minute after a silent fourth

    const SampleTable& minutes = history.Minutes();
    // Minutes start at 10 s plus multiples of 60 s, and an error exactly on a boundary belongs to
    // the new minute: 20 s and 69 s make 2, 70 s makes 1. A minute with frames but no errors reads
    // 0; one without any event, here from 190 s, is a gap and still gets its row.
    const std::vector<std::pair<core::EventTime, std::optional<double>>> expected{
        {10s, 2}, {70s, 1}, {130s, 0}, {190s, kNoSample}, {250s, 1}};
    ASSERT_EQ(minutes.Size(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row) {
        EXPECT_EQ(minutes.TimeAt(row), expected[row].first) << "minute " << row;
        EXPECT_EQ(Sample(history, TrendSeries::CrcErrorsPerMinute, row), expected[row].second)
            << "minute " << row;
    }
    // Rejected frames add no frame samples.
    EXPECT_EQ(history.Frames().Size(), 2u);
}

// The same feed carries on after the restart, so the recorder must stay usable as a listener.
TEST(TrendRecorderTest, RestartForgetsTheHistoryAndTheOrigin) {
    TrendHistory history;
    TrendRecorder recorder(history);
    TrendFeed feed(recorder);
    feed.Frame(5s, "S000000 H0850 ");
    feed.BadFrame(6s, "S000000 H0850 ");
    recorder.Restart();
    feed.Frame(100s, "S000000 H0900 ");
    ASSERT_EQ(history.Frames().Size(), 1u);
    EXPECT_EQ(history.Origin(), core::EventTime(100s));
    // Had the old origin of 5 s survived, the frame at 100 s would fall into the second minute and
    // there would be two rows. The single row with no errors shows that the bad frame of 6 s is
    // forgotten too.
    ASSERT_EQ(history.Minutes().Size(), 1u);
    EXPECT_EQ(Sample(history, TrendSeries::CrcErrorsPerMinute, 0), 0);
}

TEST(TrendRecorderTest, RawCaptureEventsComeOneFramePeriodApart) {
    // Four pieces in a row: a good frame, stray bytes, a frame with a trailer that does not match,
    // and another good frame. The stray bytes must neither take up time nor count as an error.
    std::string capture = core::EncodeTelemetryFrame("S000000 H0850 ") + "junk" +
                          "S000000 H0851 Z0000" + core::EncodeTelemetryFrame("S000000 H0852 ");
    std::istringstream in(capture);
    TrendHistory history;
    TrendRecorder recorder(history);
    // A raw capture has no times of its own, so the frames are put at 0, 1 and 2 s by their order.
    EXPECT_EQ(ReadRawCapture(in, recorder), "");

    ASSERT_EQ(history.Frames().Size(), 2u);
    EXPECT_EQ(history.Frames().TimeAt(0), core::EventTime(0s));
    EXPECT_EQ(history.Frames().TimeAt(1), core::EventTime(2s));  // the rejected frame took 1 s
    EXPECT_EQ(Sample(history, TrendSeries::Tacho, 1), 852);
    // The rejected frame at 1 s falls into the minute that begins with the first frame at 0 s, so
    // it is counted in row 0.
    EXPECT_EQ(Sample(history, TrendSeries::CrcErrorsPerMinute, 0), 1);
}

}  // namespace
}  // namespace telvix::test
