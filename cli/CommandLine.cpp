#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <array>
#include <sstream>
#include <utility>

#include "ExitStatus.h"

namespace telvix::cli {

namespace {

constexpr const char* kExitFooter =
    R"(Exit status: 0 done; 1 the work failed (the port failed, no reply came, a file could not
be written); 2 the command line or a named input was not usable.)";

constexpr const char* kMonitorFooter =
    R"(Formats (one line per event, written as it happens):
  jsonl  the same JSON Lines as `decode`: {"event":"frame","text":...,"state":{...}},
         {"event":"crc_error","crc_errors":N}, {"event":"reply","log":...,"program_readback":...}
  csv    a header line, then one row per event with the whole display state after it:
         event, text (frame), log (reply), crc_errors, program_readback, harvest_active (0/1),
         fuel_level_unit, adblue_level_unit, malformed (names of the value fields shown as
         malformed, separated by blanks), one column per value field (its text), then
         led.<Name> and lamp.<Name> for every indicator (1 on, 0 off). Texts are UTF-8;
         values with a comma, a quote or a line break are quoted.
The pulse LEDs (remote lock, unlock, trunk, re-arm) go off after their pulse as in the window.
--record writes every byte as received, for a later `decode`; it is flushed at each event
and once a second, and closed on Ctrl+C or SIGTERM, which end the monitor with status 0. A
failing port ends it with status 1 and a message naming the port and the reason.)";

constexpr const char* kSendFooter =
    R"(Before sending, send listens for up to 1.5 s for a telemetry frame and sends right after
it, in the pause between frames. When that frame reports the module asleep (event code 7), a
00 byte goes first and the command follows at least 10 ms after it has left the port. Prints
"reply: " and the reply's bytes as the receive log shows them, and for read-program also
"program: NNN". No reply within 1 s: status 1.)";

struct CommandEntry {
    const char* name;
    ModuleCommand command;
    const char* description;
};

constexpr std::array<CommandEntry, 6> kCommands{{
    {"read-program", ModuleCommand::ReadProgram, "Read Program: ask the module for its number"},
    {"write-program", ModuleCommand::WriteProgram, "Write Program NNN (digits 1 to 9)"},
    {"reset", ModuleCommand::Reset, "Reset the module"},
    {"clear-b", ModuleCommand::ClearB, "Clear B"},
    {"clear-f", ModuleCommand::ClearF, "Clear F"},
    {"clear-d", ModuleCommand::ClearD, "Clear D"},
}};

std::optional<std::uint32_t> ParseProgram(const std::string& text) {
    if (text.size() != 3) {
        return std::nullopt;
    }
    std::uint32_t program = 0;
    for (char digit : text) {
        if (digit < '1' || digit > '9') {
            return std::nullopt;
        }
        program = program * 10 + static_cast<std::uint32_t>(digit - '0');
    }
    return program;
}

// What the parser fills in; turned into settings once parsing succeeded.
struct ParsedValues {
    DecodeSettings decode;
    MonitorSettings monitor;
    SendSettings send;
    std::string programText;
    std::string formatText = "jsonl";
    CLI::App* decodeApp = nullptr;
    CLI::App* monitorApp = nullptr;
    CLI::App* sendApp = nullptr;
    CLI::App* portsApp = nullptr;
    std::array<CLI::App*, kCommands.size()> commandApps{};
};

void AddDecode(CLI::App& app, ParsedValues& values) {
    values.decodeApp = app.add_subcommand(
        "decode", "Decode a raw capture of the module's serial output into JSON Lines");
    values.decodeApp->add_option("FILE", values.decode.file,
                                 "Capture to read (default: standard input)");
}

void AddMonitor(CLI::App& app, ParsedValues& values) {
    CLI::App* monitor = app.add_subcommand(
        "monitor", "Decode the module's output live from a serial port until interrupted");
    monitor->add_option("--port", values.monitor.port, "Device path, or a name `ports` lists")
        ->type_name("PATH")
        ->required();
    monitor->add_option("--format", values.formatText, "Output format: jsonl (default) or csv")
        ->check(CLI::IsMember({"jsonl", "csv"}))
        ->type_name("FORMAT");
    monitor
        ->add_option("--record", values.monitor.recordPath,
                     "Also write the raw bytes as received to this file")
        ->type_name("FILE");
    monitor->footer(kMonitorFooter);
    values.monitorApp = monitor;
}

void AddSend(CLI::App& app, ParsedValues& values) {
    CLI::App* send = app.add_subcommand("send", "Send one command to the module, print its reply");
    send->add_option("--port", values.send.port, "Device path, or a name `ports` lists")
        ->type_name("PATH")
        ->required();
    send->add_flag("-v,--verbose", values.send.verbose,
                   "Also print what is sent (the transmit log) on standard error");
    send->require_subcommand(1);
    send->footer(kSendFooter);
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        CLI::App* command = send->add_subcommand(kCommands[i].name, kCommands[i].description);
        // Lets --port and --verbose also come after the command's name.
        command->fallthrough();
        values.commandApps[i] = command;
        if (kCommands[i].command == ModuleCommand::WriteProgram) {
            command->add_option("NNN", values.programText, "Program number, digits 1 to 9")
                ->required();
        }
    }
    values.sendApp = send;
}

void AddPorts(CLI::App& app, ParsedValues& values) {
    values.portsApp = app.add_subcommand(
        "ports", "List the serial ports that discovery finds, one name per line, sorted");
}

// Builds the settings of the subcommand that was given; an error text when its values are not
// usable.
std::variant<CliSettings, std::string> Settings(ParsedValues& values) {
    if (values.decodeApp->parsed()) {
        return values.decode;
    }
    if (values.monitorApp->parsed()) {
        values.monitor.format =
            values.formatText == "csv" ? OutputFormat::Csv : OutputFormat::Jsonl;
        return values.monitor;
    }
    if (values.portsApp->parsed()) {
        return PortsSettings{};
    }
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        if (values.commandApps[i]->parsed()) {
            values.send.command = kCommands[i].command;
        }
    }
    if (values.send.command == ModuleCommand::WriteProgram) {
        const std::optional<std::uint32_t> program = ParseProgram(values.programText);
        if (!program) {
            return "telvix-cli send: write-program needs three digits, each 1 to 9, not '" +
                   values.programText + "'";
        }
        values.send.program = *program;
    }
    return values.send;
}

}  // namespace

const char* CommandName(ModuleCommand command) {
    for (const CommandEntry& entry : kCommands) {
        if (entry.command == command) {
            return entry.name;
        }
    }
    return "";
}

CliCommandLine ParseCliCommandLine(const std::vector<std::string>& arguments) {
    CLI::App app{"Headless tools for the Telvix CAN-bus interface module", "telvix-cli"};
    app.set_version_flag("--version", TELVIX_VERSION_TEXT);
    app.require_subcommand(1);
    app.footer(kExitFooter);

    ParsedValues values;
    AddDecode(app, values);
    AddMonitor(app, values);
    AddSend(app, values);
    AddPorts(app, values);

    CliCommandLine result;
    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(reversed);
    } catch (const CLI::Error& error) {
        std::ostringstream out;
        std::ostringstream err;
        const int code = app.exit(error, out, err);
        result.exitCode =
            code == static_cast<int>(CLI::ExitCodes::Success) ? kExitOk : kExitInputError;
        result.output = out.str();
        result.error = err.str();
        return result;
    }
    auto settings = Settings(values);
    if (auto* problem = std::get_if<std::string>(&settings)) {
        result.exitCode = kExitInputError;
        result.error = *problem + "\n";
        return result;
    }
    result.settings = std::get<CliSettings>(std::move(settings));
    return result;
}

}  // namespace telvix::cli
