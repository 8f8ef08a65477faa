#include "SimCommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace telvix {

namespace {

constexpr const char* kVersionText = "telvix-sim " TELVIX_VERSION_TEXT;

constexpr const char* kFooter =
    R"(Commands the module answers (six bytes, B6 first, checksum = sum of the first five AND 7F;
frames with a wrong checksum are ignored):
  Read Program   B6 41 .. .. .. cs   answered with B6 41 d1 d2 d3 cs, the stored program digits
  Write Program  B6 40 d1 d2 d3 cs   d1..d3 each 1 to 9: stored, answered with the same frame
  Reset          B6 40 00 00 00 76   answered by echoing the frame (assumed acknowledgement);
  Clear B, F, D  B6 40 0B/0F/0D x3   the program number is kept
Replies go out between telemetry frames, never inside one.
While asleep (status event code 7, see --sleep-after) a command counts only when a 00 byte
came at least 5 ms before its first byte; otherwise it is ignored. A command that counts wakes
the module and restarts the idle time.)";

bool ParseProgram(const std::string& text, ProgramDigits& digits) {
    if (text.size() != 3) {
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (text[i] < '1' || text[i] > '9') {
            return false;
        }
        digits[i] = static_cast<std::uint8_t>(text[i] - '0');
    }
    return true;
}

// Whole numbers as plain decimal digits that fit, so that no text wraps round or saturates.
const CLI::Validator kWholeNumber(
    [](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || error != std::errc() || stop != end) {
            return "a whole number from 0 to 18446744073709551615 is needed, not \"" + text + "\"";
        }
        return {};
    },
    "");

const CLI::Validator kNumber(
    [](std::string& text) -> std::string {
        return text.empty() ? "a number is needed" : std::string();
    },
    "");

struct RawValues {
    double rate = 1.0;
    bool flood = false;
    std::uint64_t count = 0;
    std::uint64_t seed = 1;
    bool harvester = false;
    double sleepAfter = 0;
    std::uint64_t corrupt = 0;
    bool garbage = false;
    std::string program = "123";
};

void AddOptions(CLI::App& app, RawValues& raw, SimSettings& settings) {
    app.add_option("--link", settings.linkPath,
                   "Also make a symbolic link with this path to the device (removed at exit)")
        ->type_name("PATH");
    auto* rate = app.add_option("--rate", raw.rate,
                                "Frames per second (default 1); 0 sends as fast as the port "
                                "takes them. Rates beyond 9600 baud speed the line up")
                     ->type_name("FRAMES_PER_SECOND")
                     ->check(kNumber);
    auto* flood = app.add_flag("--flood", raw.flood, "Same as --rate 0");
    auto* count =
        app.add_option("--count", raw.count, "Stop after this many frames, once they are read")
            ->type_name("N")
            ->check(kWholeNumber);
    app.add_option("--seed", raw.seed,
                   "Seed of the drive (default 1); the same seed gives the same frames")
        ->type_name("N")
        ->check(kWholeNumber);
    auto* harvester = app.add_flag("--harvester", raw.harvester,
                                   "Play a combine harvester: adds the harvester fields WA..WF");
    auto* sleep = app.add_option("--sleep-after", raw.sleepAfter,
                                 "Fall asleep (event code 7) after this many seconds without "
                                 "a command")
                      ->type_name("SECONDS")
                      ->check(kNumber);
    auto* corrupt = app.add_option("--corrupt", raw.corrupt, "Give every Nth frame a wrong CRC")
                        ->type_name("N")
                        ->check(kWholeNumber);
    auto* garbage = app.add_flag("--garbage", raw.garbage,
                                 "Put noise bytes between frames (never \"S\" or B6, so framing "
                                 "is not disturbed)");
    app.add_option("--program", raw.program, "Program number stored at start (default 123)")
        ->type_name("NNN");
    auto* replay = app.add_option("--replay", settings.replayPath,
                                  "Play this raw capture instead of the vehicle, paced at line "
                                  "speed (or unpaced with --flood); exits at its end")
                       ->type_name("FILE");
    rate->excludes(flood);
    for (auto* option : {rate, count, harvester, sleep, corrupt, garbage}) {
        replay->excludes(option);
    }
}

std::string Validate(const RawValues& raw) {
    if (!std::isfinite(raw.rate) || raw.rate < 0 || raw.rate > 100000) {
        return "--rate must be a number from 0 to 100000";
    }
    if (!std::isfinite(raw.sleepAfter) || raw.sleepAfter < 0 || raw.sleepAfter > 1e6) {
        return "--sleep-after must be a number of seconds from 0 to 1000000";
    }
    ProgramDigits digits{};
    if (!ParseProgram(raw.program, digits)) {
        return "--program must be three digits, each 1 to 9";
    }
    return {};
}

void Apply(const RawValues& raw, SimSettings& settings) {
    RunnerOptions& runner = settings.runner;
    runner.framesPerSecond = raw.flood ? 0.0 : raw.rate;
    runner.frameLimit = raw.count;
    runner.module.seed = raw.seed;
    runner.module.harvester = raw.harvester;
    runner.module.corruptEvery = raw.corrupt;
    runner.module.garbage = raw.garbage;
    runner.module.commandTiming.sleepAfter = std::chrono::duration_cast<CommandReceiver::Duration>(
        std::chrono::duration<double>(raw.sleepAfter));
    ParseProgram(raw.program, runner.module.program);
}

}  // namespace

SimCommandLine ParseSimCommandLine(const std::vector<std::string>& arguments) {
    CLI::App app{
        "A virtual Telvix module on a pseudo-terminal. Prints the device path on the "
        "first line of its output, then sends telemetry and answers commands until "
        "interrupted.",
        "telvix-sim"};
    app.set_version_flag("--version", kVersionText);
    app.footer(kFooter);

    RawValues raw;
    SimSettings settings;
    AddOptions(app, raw, settings);

    SimCommandLine result;
    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(reversed);
    } catch (const CLI::Error& error) {
        std::ostringstream out;
        std::ostringstream err;
        result.exitCode = app.exit(error, out, err);
        result.output = out.str();
        result.error = err.str();
        return result;
    }
    if (const std::string problem = Validate(raw); !problem.empty()) {
        result.exitCode = static_cast<int>(CLI::ExitCodes::ValidationError);
        result.error = "telvix-sim: " + problem + "\nRun with --help for more information.\n";
        return result;
    }
    Apply(raw, settings);
    result.settings = std::move(settings);
    return result;
}

}  // namespace telvix
