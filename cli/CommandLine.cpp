/*
 * Turns the arguments of telvix-cli into either the settings of one subcommand or the output,
 * error text and status to end with. ParseCliCommandLine builds the command tree, giving options
 * readers that write straight into one local ParsedValues, then parses, and Settings picks the
 * block that belongs to the chosen command. The module commands come from one table, which
 * registers them under `send`, maps the chosen one back to its ModuleCommand and serves the two
 * name lookups. Registration must be complete before parsing, since Settings relies on the stored
 * command pointers.
 */
#include "cli/CommandLine.h"

#include <array>
#include <cstdint>
#include <utility>

#include "args/Parse.h"
#include "args/Readers.h"
#include "cli/ExitStatus.h"
#include "cli/PlotArguments.h"
#include "cli/PublishArguments.h"
#include "cli/TimeRangeOptions.h"
#include "core/protocol/ProgramNumber.h"
#include "generated/TelvixVersion.h"

namespace telvix::cli {

// The parser's status is passed on unchanged as the exit code, so the two constants must agree for
// the footer's meaning of status 2 to hold.
static_assert(args::kExitUsage == kExitInputError, "a usage error is an unusable command line");

namespace {

constexpr const char* kExitFooter =
    R"(Exit status: 0 done; 1 the work failed (the port failed, no reply came, a file could not
be written); 2 the command line or a named input was not usable; 3 (monitor) the device was
lost.)";

// The formats, periods and statuses here are plain text that nothing ties to the code that
// implements them, so a change there needs the same change here.
constexpr const char* kMonitorFooter =
    R"(Formats (one line per event, written as it happens):
  jsonl  the same JSON Lines as `decode`: {"event":"frame","text":...,"state":{...}},
         {"event":"crc_error","crc_errors":N}, {"event":"reply","log":...,"program_readback":...}
  csv    a header line, then one row per event with the whole display state after it:
         event, text (frame), log (reply), crc_errors, program_readback, harvest_active (0/1),
         fuel_level_unit, adblue_level_unit, malformed (names of the value fields shown as
         malformed, separated by blanks), one column per value field (its text), then
         led.<Name> and lamp.<Name> for every indicator (1 on, 0 off), then value.<field>
         per value field (its number, empty for none). Texts are UTF-8; values with a
         comma, a quote or a line break are quoted.
Each field's "value" (JSON) is its text read as a decimal number: an optional sign, digits
with at most one point; none (null) when the text is empty, not such a number, or the field
is shown malformed or inactive.
The pulse LEDs (remote lock, unlock, trunk, re-arm) go off after their pulse as in the window.
--record writes every byte as received, for a later `decode`; it is flushed at each event
and once a second, and closed on Ctrl+C or SIGTERM, which end the monitor with status 0. A
failing port, or standard output that cannot be written, ends it with status 1 and a message
naming the reason.
Link events (both formats, as they happen): {"event":"link","state":S,"port":...,"detail":...}
with S one of connected, lost, waiting, stale (no frame for 3 s), receiving (frames again);
in CSV a row with event "link" and the columns link_state, link_port and link_detail.
Without --reconnect a lost device ends the monitor with status 3 after its "lost" event; with
it the monitor waits for the same device (same USB ids and serial number, the same given
path) and goes on when it is back, under whatever name.
--session records a session file (see `info` and `export`): every chunk of bytes with its
time, and the events, committed every 200 ms. With it each printed event starts with its
"time" (JSON) or time column (CSV), the same as `decode` of the session prints. A session
that cannot be written stops recording with a message while the monitor runs on (status 1
at its end); one that cannot be written from its start ends the monitor with status 1.
The --record and --session files are made once the port is open, so a port that fails
leaves their paths as they were. A file that is there is refused (status 2) and left
untouched, unless --overwrite replaces it; a folder is always refused.)";

// The waiting times are written out by hand as well and do not follow the sender's own constants.
constexpr const char* kSendFooter =
    R"(Before sending, send listens for up to 1.5 s for a telemetry frame and sends right after
it, in the pause between frames. When that frame reports the module asleep (event code 7), a
00 byte goes first and the command follows at least 5.7 ms after it has left the line. Prints
"reply: " and the reply's bytes as the receive log shows them, and for read-program also
"program: NNN". No reply within 1 s: status 1.)";

constexpr const char* kExportFooter =
    R"(Every event is decoded from the session's start, so its state is whole; events before
--from or after --to are not written. Each line or row starts with the event's time.)";

// One row per module command: the word typed after `send`, the value it stands for and its help
// text.
struct CommandEntry {
    const char* name;
    ModuleCommand command;
    const char* description;
};

// A row's index is also its index in ParsedValues::moduleCommands, which takes its size from this
// table. The count in the type has to grow with the rows; a count larger than the rows would leave
// entries with null names.
constexpr std::array<CommandEntry, 6> kCommands{{
    {"read-program", ModuleCommand::ReadProgram, "Read Program: ask the module for its number"},
    {"write-program", ModuleCommand::WriteProgram, "Write Program NNN (digits 1 to 9)"},
    {"reset", ModuleCommand::Reset, "Reset the module"},
    {"clear-b", ModuleCommand::ClearB, "Clear B"},
    {"clear-f", ModuleCommand::ClearF, "Clear F"},
    {"clear-d", ModuleCommand::ClearD, "Clear D"},
}};

// Reads the NNN operand. A reader returns an empty string to accept the text and a message to
// refuse it, and `program` is written only on success. The lambda holds a reference, so the target
// must live until parsing is over.
args::Reader ProgramReader(std::uint32_t& program) {
    return [&program](const std::string& text) -> std::string {
        const std::optional<std::uint32_t> number = core::ParseProgramDigits(text);
        if (!number) {
            return kProgramDigitsNeeded;
        }
        program = *number;
        return {};
    };
}

// A size in bytes: plain digits, or followed by k, M or G (powers of 1024).
args::Reader SizeReader(std::uint64_t& size) {
    return [&size](const std::string& text) -> std::string {
        constexpr const char* kNeeded = "a size in bytes, or with k, M or G";
        std::string digits = text;
        std::uint64_t unit = 1;
        const std::string suffixes = "kMG";
        // An empty text searches for a blank, which is no suffix, so back() is never called on an
        // empty string and the number check below does the refusing.
        if (const std::size_t at = suffixes.find(text.empty() ? ' ' : text.back());
            at != std::string::npos) {
            digits.pop_back();
            // The suffix's place gives the power: k at 0 shifts by 10, M at 1 by 20 and G at 2 by
            // 30. So "4M" becomes 4 times 1048576, which is 4194304.
            unit = std::uint64_t{1} << (10 * (at + 1));
        }
        std::uint64_t value = 0;
        // WholeNumber runs first and fills `value` for the two tests after it. Zero is refused,
        // and the division catches a product that would wrap: 17179869183G still fits in 64 bits,
        // while 17179869184G would be exactly 2^64 and come out as 0.
        if (!args::WholeNumber(value)(digits).empty() || value == 0 || value > UINT64_MAX / unit) {
            return kNeeded;
        }
        size = value * unit;
        return {};
    };
}

// What the parser fills in; turned into settings once parsing succeeded.
struct ParsedValues {
    // The readers keep references to these fields, so the object must stay where it is from the
    // first Add call until parsing is done.
    DecodeSettings decode;
    MonitorSettings monitor;
    SendSettings send;
    PlotSettings plot;
    args::Command* plotCommand = nullptr;
    PortsSettings ports;
    // Stands when --format is not given. Export has its own string, so each command keeps its own
    // default and choice.
    std::string formatText = "jsonl";
    args::Command* decodeCommand = nullptr;
    args::Command* monitorCommand = nullptr;
    args::Command* portsCommand = nullptr;
    ExportSettings exportSession;
    InfoSettings info;
    std::string exportFormatText = "jsonl";
    args::Command* exportCommand = nullptr;
    args::Command* infoCommand = nullptr;
    // Parallel to kCommands: AddSend fills slot i from row i, and Settings reads it back the same
    // way.
    std::array<args::Command*, kCommands.size()> moduleCommands{};
};

void AddDecode(args::Command& program, ParsedValues& values) {
    values.decodeCommand = &program.AddCommand(
        "decode",
        "Decode a raw capture, or a session (each event then starts with its \"time\"), into "
        "JSON Lines");
    // Not marked as required, unlike the FILE of `export` and `info`: without it the file setting
    // keeps its initial value.
    values.decodeCommand->AddOperand("FILE", "Capture or session to read (default: standard input)",
                                     args::Text(values.decode.file));
}

void AddMonitor(args::Command& program, ParsedValues& values) {
    // The reference is still used after more commands have been added, and its address is kept for
    // Settings, so the parser has to hold its commands at fixed addresses.
    args::Command& monitor = program.AddCommand(
        "monitor", "Decode the module's output live from a serial port until interrupted");
    monitor.AddOption("--port", "PATH", "Device path, or a name `ports` lists",
                      args::Text(values.monitor.port), args::Use::Required);
    monitor.AddOption("--format", "FORMAT", "Output format: jsonl (default) or csv",
                      args::OneOf(values.formatText, {"jsonl", "csv"}));
    monitor.AddOption("--record", "FILE", "Also write the raw bytes as received to this file",
                      args::Text(values.monitor.recordPath));
    monitor.AddFlag("--reconnect",
                    "After the device is lost, wait for it (the same device, under any name) "
                    "and go on",
                    values.monitor.reconnect);
    AddPublishOptions(monitor, values.monitor.publish);
    monitor.AddOption("--session", "FILE.telvix",
                      "Also record a session: every chunk with its time, and the events",
                      args::Text(values.monitor.sessionPath));
    monitor.AddOption("--max-size", "SIZE",
                      "Bound the session file by dropping its oldest chunks (bytes, or with k, M "
                      "or G)",
                      SizeReader(values.monitor.maxSize));
    monitor.AddFlag("--overwrite",
                    "Replace the --record or --session file if there is one (never a folder)",
                    values.monitor.overwrite);
    // The size bounds the session file alone, so it has no meaning without one.
    monitor.Require("--max-size", "--session");
    // The two texts are joined with nothing between them, whereas the export footer puts a line
    // break between its parts.
    monitor.SetFooter(std::string(kMonitorFooter) + kPublishFooter);
    values.monitorCommand = &monitor;
}

void AddSend(args::Command& program, ParsedValues& values) {
    args::Command& send =
        program.AddCommand("send", "Send one command to the module, print its reply");
    // Both may also come after the command's name.
    send.AddOption("--port", "PATH", "Device path, or a name `ports` lists",
                   args::Text(values.send.port), args::Use::Required);
    send.AddFlag("-v,--verbose", "Also print what is sent (the transmit log) on standard error",
                 values.send.verbose);
    // `send` alone names no action. Requiring a nested command is what lets Settings expect one of
    // the module commands to be chosen.
    send.RequireCommand();
    send.SetFooter(kSendFooter);
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        args::Command& command = send.AddCommand(kCommands[i].name, kCommands[i].description);
        values.moduleCommands[i] = &command;
        // Only this command takes an operand; for the others the program number in the settings
        // keeps its initial value.
        if (kCommands[i].command == ModuleCommand::WriteProgram) {
            command.AddOperand("NNN", "Program number, digits 1 to 9",
                               ProgramReader(values.send.program), args::Use::Required);
        }
    }
}

void AddPorts(args::Command& program, ParsedValues& values) {
    values.portsCommand = &program.AddCommand(
        "ports", "List the serial ports that discovery finds, one name per line, sorted");
    values.portsCommand->AddFlag("-l,--long",
                                 "Also the device behind each port, tab-separated: name, "
                                 "vendor:product id, serial number, description",
                                 values.ports.longListing);
}

void AddSessionCommands(args::Command& program, ParsedValues& values) {
    args::Command& exportCommand = program.AddCommand(
        "export", "Write the events of a session, or of a time range of it, as CSV or JSON Lines");
    exportCommand.AddOperand("FILE", "Session to read", args::Text(values.exportSession.file),
                             args::Use::Required);
    exportCommand.AddOption("--format", "FORMAT", "Output format: jsonl (default) or csv",
                            args::OneOf(values.exportFormatText, {"jsonl", "csv"}));
    // Writes the range into the export settings; the matching footer is put ahead of the export
    // one below.
    AddTimeRangeOptions(exportCommand, values.exportSession.from, values.exportSession.to);
    exportCommand.SetFooter(std::string(kTimeRangeFooter) + "\n" + kExportFooter);
    values.exportCommand = &exportCommand;
    values.infoCommand = &program.AddCommand(
        "info", "Print a session's metadata, duration and numbers of frames, CRC errors, replies");
    values.infoCommand->AddOperand("FILE", "Session to read", args::Text(values.info.file),
                                   args::Use::Required);
}

// The settings of the subcommand that was given.
CliSettings Settings(ParsedValues& values) {
    // Chosen tells which command was given, and the first match decides. The settings are returned
    // from the fields the readers filled.
    if (values.decodeCommand->Chosen()) {
        return values.decode;
    }
    if (values.monitorCommand->Chosen()) {
        // The format was stored as text, and its reader was given only the two words, so whatever
        // is not "csv" is jsonl.
        values.monitor.format =
            values.formatText == "csv" ? OutputFormat::Csv : OutputFormat::Jsonl;
        return values.monitor;
    }
    if (values.portsCommand->Chosen()) {
        return values.ports;
    }
    if (values.plotCommand->Chosen()) {
        return values.plot;
    }
    if (values.exportCommand->Chosen()) {
        values.exportSession.format =
            values.exportFormatText == "csv" ? OutputFormat::Csv : OutputFormat::Jsonl;
        return values.exportSession;
    }
    if (values.infoCommand->Chosen()) {
        return values.info;
    }
    // Reached only when none of the other commands was chosen. As the program requires a command,
    // that leaves `send`, and the loop turns its chosen nested command back into the value of the
    // same table row. A new top-level command needs its own branch above, or it would be taken for
    // `send`.
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        if (values.moduleCommands[i]->Chosen()) {
            values.send.command = kCommands[i].command;
        }
    }
    return values.send;
}

}  // namespace

// Looks up the exact spelling used on the command line, case included; a name that is not in the
// table gives nullopt.
std::optional<ModuleCommand> ModuleCommandNamed(std::string_view name) {
    for (const CommandEntry& entry : kCommands) {
        if (name == entry.name) {
            return entry.command;
        }
    }
    return std::nullopt;
}

// The reverse lookup. The pointer is to a string literal, so it stays valid and the caller frees
// nothing; a value without a row gives an empty string, not null.
const char* CommandName(ModuleCommand command) {
    for (const CommandEntry& entry : kCommands) {
        if (entry.command == command) {
            return entry.name;
        }
    }
    return "";
}

CliCommandLine ParseCliCommandLine(const std::vector<std::string>& arguments) {
    args::Command program("telvix-cli", "Headless tools for the Telvix CAN-bus interface module");
    program.SetVersion(std::string("telvix-cli ") + kProjectVersion);
    program.RequireCommand();
    program.SetFooter(kExitFooter);
    // Must outlive the Parse call, since the readers registered below write into it.
    ParsedValues values;
    AddDecode(program, values);
    AddMonitor(program, values);
    AddSend(program, values);
    AddPorts(program, values);
    // AddPlot returns its command, so the pointer is stored here, while the other Add functions
    // store theirs themselves.
    values.plotCommand = &AddPlot(program, values.plot);
    AddSessionCommands(program, values);

    CliCommandLine result;
    // A Stop means there is nothing to run: its status and texts go to the caller, and the
    // settings are left as they were constructed.
    if (std::optional<args::Stop> stop = args::Parse(program, arguments)) {
        result.exitCode = stop->status;
        result.output = std::move(stop->output);
        result.error = std::move(stop->error);
        return result;
    }
    // Only now are the values complete, so the format words and the chosen command are translated
    // after parsing.
    result.settings = Settings(values);
    return result;
}

}  // namespace telvix::cli
