/*
 * Turns telvix-sim's arguments into settings for the runner. AddOptions binds each option to the
 * variable it fills: the link, replay file and replay speed go straight into SimSettings, the
 * others into RawValues. After a successful parse, Apply converts and combines the raw values,
 * which has to wait until then because some settings depend on two options. When the parser stops
 * instead, its status and texts are passed on and no settings are returned.
 */
#include "sim/SimCommandLine.h"

#include "args/Parse.h"
#include "args/Readers.h"
#include "core/protocol/ProgramNumber.h"
#include "generated/TelvixVersion.h"

namespace telvix::sim {

namespace {

constexpr const char* kDescription =
    "A virtual Telvix module on a pseudo-terminal. Prints the device path on the first line of "
    "its output, then sends telemetry and answers commands until interrupted.";

// The checksums follow from the stated rule. For Reset, B6 + 40 = F6, and F6 AND 7F = 76. For
// Clear B the three 0B bytes add 21, so F6 + 21 = 117, and 117 AND 7F = 17.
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

// What the options read, before it becomes the runner's settings.
struct RawValues {
    // These initial values are the defaults for options not given. The help texts in AddOptions
    // repeat those of the rate, the seed and the program number, so a change here needs one there
    // too.
    double rate = 1.0;
    bool flood = false;
    std::uint64_t count = 0;
    std::uint64_t seed = 1;
    bool harvester = false;
    double sleepAfter = 0;
    std::uint64_t corrupt = 0;
    bool garbage = false;
    ProgramDigits program = kDefaultProgram;
    bool noWait = false;
};

// A replay speed: a factor from 0.01 to 1000000, or "max" (stored as 0).
args::Reader SpeedReader(double& speed) {
    // A reader returns an empty text when it accepts the value, otherwise a description of what it
    // expected. It keeps a reference to its target, which must therefore outlive the parsing.
    return [&speed](const std::string& text) -> std::string {
        if (text == "max") {
            // No number can be mistaken for this, since the smallest factor accepted is 0.01.
            speed = 0;
            return {};
        }
        // Read into a local first, so a refused text leaves the speed as it was.
        double factor = 0;
        const std::string error = args::Number(factor, 0.01, 1e6, "a factor")(text);
        if (!error.empty()) {
            // Replaces the number reader's own message, which knows nothing of "max".
            return "a factor from 0.01 to 1000000, or max";
        }
        speed = factor;
        return {};
    };
}

args::Reader ProgramReader(ProgramDigits& digits) {
    return [&digits](const std::string& text) -> std::string {
        const std::optional<std::uint32_t> program = core::ParseProgramDigits(text);
        if (!program) {
            return "three digits, each 1 to 9";
        }
        // Splits the number into its decimal digits: 479 gives 479 / 100 = 4, 47 % 10 = 7 and 479
        // % 10 = 9.
        digits = {static_cast<std::uint8_t>(*program / 100),
                  static_cast<std::uint8_t>(*program / 10 % 10),
                  static_cast<std::uint8_t>(*program % 10)};
        return {};
    };
}

// The readers made here write into raw and settings during the parse, so both must still exist
// then.
void AddOptions(args::Command& program, RawValues& raw, SimSettings& settings) {
    using args::Use;
    program.AddOption("--link", "PATH",
                      "Also make a symbolic link with this path to the device (removed at exit)",
                      args::Text(settings.linkPath));
    program.AddOption("--rate", "FRAMES_PER_SECOND",
                      "Frames per second (default 1); 0 sends as fast as the port takes them. "
                      "Rates beyond 9600 baud speed the line up",
                      args::Number(raw.rate, 0, 100000, "a number from 0 to 100000"));
    program.AddFlag("--flood", "Same as --rate 0", raw.flood);
    // The default of 0 sets no limit: the runner compares the frame count only with a limit above
    // 0.
    program.AddOption("--count", "N", "Stop after this many frames, once they are read",
                      args::WholeNumber(raw.count));
    program.AddOption("--seed", "N",
                      "Seed of the drive (default 1); the same seed gives the same frames",
                      args::WholeNumber(raw.seed));
    program.AddFlag("--harvester", "Play a combine harvester: adds the harvester fields WA..WF",
                    raw.harvester);
    // The default of 0 keeps the module awake; the runner sets the same value itself for a replay.
    program.AddOption(
        "--sleep-after", "SECONDS",
        "Fall asleep (event code 7) after this many seconds without a command",
        args::Number(raw.sleepAfter, 0, 1e6, "a number of seconds from 0 to 1000000"));
    program.AddOption("--corrupt", "N", "Give every Nth frame a wrong CRC",
                      args::WholeNumber(raw.corrupt));
    program.AddFlag("--garbage",
                    "Put noise bytes between frames (never \"S\" or B6, so framing is not "
                    "disturbed)",
                    raw.garbage);
    program.AddOption("--program", "NNN", "Program number stored at start (default 123)",
                      ProgramReader(raw.program));
    program.AddOption("--replay", "FILE",
                      "Play this raw capture instead of the vehicle, paced at line speed (or "
                      "unpaced with --flood); or a session (told by its content), its received "
                      "chunks at their recorded times; read as it plays, it starts once a "
                      "program has opened the port and exits at its end",
                      args::Text(settings.replayPath));
    program.AddOption("--speed", "X|max",
                      "How much faster than recorded a session plays (default 1), or max: as "
                      "fast as the port takes it",
                      SpeedReader(settings.replaySpeed));
    program.AddFlag("--no-wait",
                    "Start the replay at once, without waiting for a program to open the port",
                    raw.noWait);
    // Both matter only to a replay: without a replay file, Apply leaves waitForReader false
    // whatever --no-wait says.
    program.Require("--speed", "--replay");
    program.Require("--no-wait", "--replay");
    program.Exclude("--rate", "--flood");
    // These shape the simulated vehicle's frames, which a replay does not send. --flood is not
    // listed because it also unpaces a replay, nor is --program, because the module still answers
    // commands while a capture plays.
    for (const char* vehicleOption :
         {"--rate", "--count", "--harvester", "--sleep-after", "--corrupt", "--garbage"}) {
        program.Exclude("--replay", vehicleOption);
    }
}

void Apply(const RawValues& raw, SimSettings& settings) {
    RunnerOptions& runner = settings.runner;
    // A rate of 0 stands for unpaced sending, so --flood needs no setting of its own in the
    // runner.
    runner.framesPerSecond = raw.flood ? 0.0 : raw.rate;
    runner.frameLimit = raw.count;
    runner.module.seed = raw.seed;
    runner.module.harvester = raw.harvester;
    runner.module.corruptEvery = raw.corrupt;
    runner.module.garbage = raw.garbage;
    // The option takes fractions, so the value passes through a duration counted in double before
    // it becomes the receiver's type; 0.25 is a quarter of a second.
    runner.module.commandTiming.sleepAfter = std::chrono::duration_cast<CommandReceiver::Duration>(
        std::chrono::duration<double>(raw.sleepAfter));
    runner.module.program = raw.program;
    // Needs the replay path already parsed. With --replay alone the runner waits for a program to
    // open the port; with --no-wait added, or with no replay, it starts at once.
    runner.waitForReader = !settings.replayPath.empty() && !raw.noWait;
}

}  // namespace

SimCommandLine ParseSimCommandLine(const std::vector<std::string>& arguments) {
    args::Command program("telvix-sim", kDescription);
    program.SetVersion(std::string("telvix-sim ") + kProjectVersion);
    program.SetFooter(kFooter);
    RawValues raw;
    SimSettings settings;
    AddOptions(program, raw, settings);

    SimCommandLine result;
    // A stop covers help and version output as well as usage errors, so the exit status comes from
    // the parser. Raw values and settings may be partly filled by then and are dropped.
    if (std::optional<args::Stop> stop = args::Parse(program, arguments)) {
        result.exitCode = stop->status;
        result.output = std::move(stop->output);
        result.error = std::move(stop->error);
        return result;
    }
    Apply(raw, settings);
    // Set only on this path, so a caller can tell from settings alone whether to run the
    // simulator.
    result.settings = std::move(settings);
    return result;
}

}  // namespace telvix::sim
