/*
 * Checks the simulator's frames from the receiving side: their CRC and layout, whether the values
 * fit a moving vehicle, and what seeds, corruption, noise and sleep do to them. The frames are
 * taken apart by the helpers of FrameTestSupport.h and LineReader.h, which have their own idea of
 * the format. The ModuleFrames tests run for several seeds, as car and as harvester; the others
 * set their own options. Time stands still at kStart except in the sleep test, so a drive advances
 * by the number of frames asked for.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "sim/ModuleSimulator.h"
#include "tests/sim/FrameTestSupport.h"
#include "tests/sim/LineReader.h"

namespace telvix::sim {
namespace {

using namespace std::chrono_literals;
using test::CrcMatches;
using test::FieldKey;
using test::FieldsByKey;
using test::HexByte;
using test::LayoutProblem;
using test::SplitFields;

const ModuleSimulator::TimePoint kStart{};

// Starts a new module on each call, so two calls can be compared frame by frame from the beginning
// of the drive.
std::vector<FrameOutput> Frames(const SimulatorOptions& options, int count) {
    ModuleSimulator module(options, kStart);
    std::vector<FrameOutput> frames;
    for (int i = 0; i < count; ++i) {
        frames.push_back(module.NextFrame(kStart));
    }
    return frames;
}

struct Drive {
    std::uint64_t seed;
    bool harvester;
};

void PrintTo(const Drive& drive, std::ostream* out) {
    *out << (drive.harvester ? "harvester" : "car") << " seed " << drive.seed;
}

class ModuleFrames : public ::testing::TestWithParam<Drive> {
  protected:
    SimulatorOptions Options() const {
        SimulatorOptions options;
        options.seed = GetParam().seed;
        options.harvester = GetParam().harvester;
        return options;
    }
};

// Long enough for several whole drives.
constexpr int kFrames = 1500;

TEST_P(ModuleFrames, EveryFramePassesItsCrcAndEveryFieldFitsItsLayout) {
    for (const FrameOutput& output : Frames(Options(), kFrames)) {
        const std::string& frame = output.frame;
        ASSERT_TRUE(CrcMatches(frame)) << frame;
        // The longest frame a receiver takes is its S and 260 more bytes.
        ASSERT_LE(frame.size(), 261u) << "a receiver drops longer frames";
        // The first Z must be the one before the CRC: a Z inside a field would make a receiver
        // count its four closing bytes from there and end the frame too early.
        ASSERT_EQ(frame.find('Z'), frame.size() - 5) << frame;
        const auto fields = SplitFields(frame);
        ASSERT_TRUE(fields) << "last field not closed by a blank: " << frame;
        ASSERT_EQ(fields->front().front(), 'S');
        for (const std::string& field : *fields) {
            ASSERT_EQ(LayoutProblem(field), "") << frame;
        }
    }
}

// Gathers what appears over the whole run and compares it exactly, so the test fails for a field
// or bit that never shows up and also for one that should not exist. Status and lamp bytes are
// joined with OR: a bit counts once any frame has set it.
TEST_P(ModuleFrames, EveryFieldStatusBitLampAndEventShowsUpOverTime) {
    std::set<std::string> keys;
    std::uint8_t status0 = 0;
    std::uint8_t status1 = 0;
    std::set<int> events;
    LampBytes lamps{};
    std::uint8_t harvesterLamps = 0;
    for (const FrameOutput& output : Frames(Options(), kFrames)) {
        for (const auto& [key, field] : FieldsByKey(output.frame)) {
            keys.insert(key);
        }
        const auto fields = FieldsByKey(output.frame);
        const std::string& status = fields.at("S");
        status0 |= HexByte(status, 1);
        status1 |= HexByte(status, 3);
        // Event codes are numbers, not bits, so they go into a set; joined with OR, 1 and 2 would
        // pass for 3.
        events.insert(HexByte(status, 5));
        for (std::size_t i = 0; i < lamps.size(); ++i) {
            // Two hexadecimal digits for each byte follow the letter P: byte 2 is read from
            // position 5.
            lamps[i] |= HexByte(fields.at("P"), 1 + 2 * i);
        }
        if (GetParam().harvester) {
            harvesterLamps |= HexByte(fields.at("WA"), 2);
        }
    }
    std::set<std::string> expected = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
                                      "K", "L", "M", "N", "O", "P", "R", "S", "U", "V"};
    if (GetParam().harvester) {
        expected.insert({"WA", "WB", "WC", "WD", "WE", "WF"});
    }
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(status0, 0x1F) << "ignition (both bits), alarm, closed by remote, key";
    EXPECT_EQ(status1, 0x7F) << "doors, covers, brakes, engine";
    // Code 7, which the sleep test below expects of a sleeping module, must not turn up here.
    EXPECT_EQ(events, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(lamps, (LampBytes{0x3F, 0xFF, 0x7F, 0xC0}));
    EXPECT_EQ(harvesterLamps, GetParam().harvester ? 0x03 : 0x00);
}

// Reads the number behind a field's key; leading zeros do no harm, so J045 gives 45.
double Number(const std::string& field, std::size_t keyLength = 1) {
    return std::stod(field.substr(keyLength));
}

TEST_P(ModuleFrames, ValuesMoveLikeAVehicle) {
    double lastLifeTime = 0;
    double lastMileage = 0;
    double lastFuelUsed = 0;
    int fastestKmh = 0;
    int unitSwitches = 0;
    bool fuelInLitres = false;
    bool first = true;
    for (const FrameOutput& output : Frames(Options(), kFrames)) {
        const auto fields = FieldsByKey(output.frame);
        // Takes whichever of two fields the frame carries. Both feed the same running value below,
        // so a change from one to the other must not make it fall. With neither present, at()
        // throws and the test fails.
        auto either = [&](const char* a, const char* b) {
            return fields.count(a) ? fields.at(a) : fields.at(b);
        };
        const double lifeTime = Number(either("A", "B"));
        const double mileage = Number(either("C", "D"));
        const double fuelUsed = Number(either("E", "F"));
        EXPECT_GE(lifeTime, lastLifeTime);
        EXPECT_GE(mileage, lastMileage);
        EXPECT_GE(fuelUsed, lastFuelUsed);
        lastLifeTime = lifeTime;
        lastMileage = mileage;
        lastFuelUsed = fuelUsed;

        const int rpm = static_cast<int>(Number(fields.at("H")));
        const int kmh = static_cast<int>(Number(fields.at("J")));
        const std::uint8_t status0 = HexByte(fields.at("S"), 1);
        const std::uint8_t status1 = HexByte(fields.at("S"), 3);
        const bool engineWorking = (status1 & 0x40) != 0;
        // Holds in both directions: no engine speed without the engine bit, and no engine bit at
        // zero speed.
        EXPECT_EQ(engineWorking, rpm > 0) << output.frame;
        if (kmh > 0) {
            EXPECT_TRUE(engineWorking) << output.frame;
            // Either of the two bits in 0x11 is enough to count as ignition.
            EXPECT_NE(status0 & 0x11, 0) << "driving without ignition: " << output.frame;
            EXPECT_EQ(status1 & 0x10, 0) << "driving with the hand brake on: " << output.frame;
        }
        if ((status0 & 0x11) == 0) {
            EXPECT_EQ(fields.at("P"), "P00000000") << "lamps lit without ignition";
        }
        fastestKmh = std::max(fastestKmh, kmh);
        const bool litres = fields.count("R") > 0;
        // The first frame has no predecessor; without this check, one that starts with R would
        // count as a switch.
        if (!first && litres != fuelInLitres) {
            ++unitSwitches;
        }
        fuelInLitres = litres;
        first = false;
    }
    // The comparisons above would also pass for a vehicle that never moves, so the run must show
    // real driving. A harvester only has to reach 8 where a car has to reach 40.
    EXPECT_GT(lastMileage, 0);
    EXPECT_GE(fastestKmh, GetParam().harvester ? 8 : 40);
    EXPECT_GE(unitSwitches, 5);
}

INSTANTIATE_TEST_SUITE_P(Drives, ModuleFrames,
                         ::testing::Values(Drive{1, false}, Drive{2, false}, Drive{31337, false},
                                           Drive{1, true}, Drive{7, true}),
                         [](const auto& info) {
                             // The kind must be part of the name: seed 1 is used for a car and for
                             // a harvester, and GoogleTest demands unique names made of letters,
                             // digits and underscores.
                             return std::string(info.param.harvester ? "Harvester" : "Car") +
                                    "Seed" + std::to_string(info.param.seed);
                         });

// Looks only at frames with the engine bit set, until there are 120 of them; the limit of 600
// frames ends the loop if the engine hardly runs. The starting values of 1000 and -1000 lie
// outside what a sign and three digits can hold, so the first running frame replaces both.
TEST(ModuleSimulator, EngineWarmsUpWhileItRuns) {
    SimulatorOptions options;
    options.seed = 5;
    ModuleSimulator module(options, kStart);
    int runningFrames = 0;
    double coldest = 1000;
    double warmest = -1000;
    for (int i = 0; i < 600 && runningFrames < 120; ++i) {
        const auto fields = FieldsByKey(module.NextFrame(kStart).frame);
        // Only the letter is cut off; the sign stays for stod, so I-005 gives -5.
        const double celsius = std::stod(fields.at("I").substr(1));
        if (HexByte(fields.at("S"), 3) & 0x40) {
            ++runningFrames;
            coldest = std::min(coldest, celsius);
            warmest = std::max(warmest, celsius);
        }
    }
    ASSERT_EQ(runningFrames, 120);
    EXPECT_GT(warmest - coldest, 20.0);
}

// Equal seeds must agree in every frame. Different seeds need to differ only in more than 150 of
// 200, which leaves room for frames that happen to be alike.
TEST(ModuleSimulator, TheSameSeedGivesTheSameFramesAndAnotherSeedOthers) {
    SimulatorOptions options;
    options.seed = 42;
    const auto first = Frames(options, 200);
    const auto again = Frames(options, 200);
    options.seed = 43;
    const auto other = Frames(options, 200);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].frame, again[i].frame);
        differing += first[i].frame != other[i].frame ? 1 : 0;
    }
    EXPECT_GT(differing, 150u);
}

TEST(ModuleSimulator, CorruptMakesExactlyEveryNthFrameFailItsCrc) {
    for (std::uint64_t every : {1u, 3u, 7u}) {
        SimulatorOptions options;
        options.corruptEvery = every;
        const auto frames = Frames(options, 50);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // Frames are counted from 1: with every = 3 the indexes 2, 5, 8 and so on must fail,
            // and with 1 every frame.
            const bool shouldFail = (i + 1) % every == 0;
            EXPECT_EQ(CrcMatches(frames[i].frame), !shouldFail) << "frame " << i + 1;
            EXPECT_EQ(frames[i].corrupted, shouldFail);
            // A corrupted frame must still look like one, with a well-formed first field and
            // hexadecimal digits at its end, so that it is the CRC that gives it away.
            EXPECT_EQ(LayoutProblem(SplitFields(frames[i].frame).value().front()), "");
            const std::string trailer = frames[i].frame.substr(frames[i].frame.size() - 4);
            EXPECT_EQ(trailer.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        }
    }
}

// Runs the same seed with and without noise, then sends the noisy stream through one reader, which
// must recover exactly the frames of the quiet run.
TEST(ModuleSimulator, GarbageGoesBetweenFramesWithoutDisturbingThem) {
    SimulatorOptions options;
    options.seed = 9;
    const auto clean = Frames(options, 300);
    options.garbage = true;
    const auto noisy = Frames(options, 300);

    test::LineReader reader;
    std::size_t noiseBytes = 0;
    for (std::size_t i = 0; i < noisy.size(); ++i) {
        EXPECT_EQ(noisy[i].frame, clean[i].frame) << "noise must not change the drive";
        EXPECT_FALSE(noisy[i].noise.empty());
        // Either of these bytes would open a frame or a reply in an idle reader and swallow the
        // start of the real frame.
        EXPECT_EQ(noisy[i].noise.find_first_of(std::string("S\xB6")), std::string::npos);
        noiseBytes += noisy[i].noise.size();
        reader.Feed(noisy[i].noise + noisy[i].frame);
    }
    ASSERT_EQ(reader.Messages().size(), clean.size());
    for (std::size_t i = 0; i < clean.size(); ++i) {
        EXPECT_EQ(reader.Messages()[i].bytes, clean[i].frame);
    }
    // Equal counts mean that each noise byte fell between messages and none ended up inside one.
    EXPECT_EQ(reader.DroppedBytes(), noiseBytes);
}

// Sleep begins at exactly 10 s of idling. The idle time starts again with the command, not with
// the wake-up byte 6 ms before it, so the next sleep is due at wakeAt + 6ms + 10s.
TEST(ModuleSimulator, ReportsSleepInEveryFrameUntilACommandWakesIt) {
    SimulatorOptions options;
    options.commandTiming.sleepAfter = 10s;
    ModuleSimulator module(options, kStart);
    // Each call takes a new frame from the module at the given time and reads the third byte of
    // its status field.
    auto eventCode = [&](ModuleSimulator::TimePoint now) {
        return HexByte(FieldsByKey(module.NextFrame(now).frame).at("S"), 5);
    };
    EXPECT_NE(eventCode(kStart + 9s), 7);
    EXPECT_EQ(eventCode(kStart + 10s), 7);
    EXPECT_EQ(eventCode(kStart + 11s), 7);

    const core::CommandFrame read = core::MakeCommandFrame(core::kCodeReadProgram, 0, 0, 0);
    const auto wakeAt = kStart + 12s;
    module.OnByteReceived(core::kWakeUpByte, wakeAt);
    std::optional<core::CommandFrame> reply;
    for (std::uint8_t byte : read) {
        reply = module.OnByteReceived(byte, wakeAt + 6ms);
    }
    ASSERT_TRUE(reply);
    EXPECT_NE(eventCode(wakeAt + 7ms), 7);
    EXPECT_NE(eventCode(wakeAt + 9s), 7);
    EXPECT_EQ(eventCode(wakeAt + 6ms + 10s), 7);
}

}  // namespace
}  // namespace telvix::sim
