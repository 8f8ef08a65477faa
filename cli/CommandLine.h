#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/TimeArgument.h"
#include "publish/PublishOptions.h"

namespace telvix::cli {

struct DecodeSettings {
    std::string file;  // empty or "-": standard input
};

enum class OutputFormat { Jsonl, Csv };

struct MonitorSettings {
    std::string port;  // a device path, or a name as `ports` lists it
    OutputFormat format = OutputFormat::Jsonl;
    std::string recordPath;           // empty: no recording
    std::string sessionPath;          // empty: no session recorded
    std::uint64_t maxSize = 0;        // bound of the session file in bytes; 0: none
    bool overwrite = false;           // replace a record or session file that is there
    publish::PublishOptions publish;  // no URL: no publishing
    bool reconnect = false;           // wait for the same device after a loss instead of ending
};

// telvix-cli export: the events of a session, or of a part of it.
struct ExportSettings {
    std::string file;
    OutputFormat format = OutputFormat::Jsonl;
    std::optional<TimeArgument> from;  // none: from the start
    std::optional<TimeArgument> to;    // none: to the end
};

// telvix-cli info: what a session holds.
struct InfoSettings {
    std::string file;
};

enum class ModuleCommand { ReadProgram, WriteProgram, Reset, ClearB, ClearF, ClearD };

struct SendSettings {
    std::string port;
    ModuleCommand command = ModuleCommand::ReadProgram;
    std::uint32_t program = 0;  // Write Program only: three digits, each 1 to 9
    bool verbose = false;       // also print the transmit log on standard error
};

struct PortsSettings {
    bool longListing = false;  // each port with the device behind it
};

struct PlotSettings {
    std::string file;                  // a recording: a session or a raw capture
    std::vector<std::string> series;   // names as the help lists them; empty: all that hold numbers
    std::string out;                   // .png or .svg
    std::optional<TimeArgument> from;  // none: from the recording's start
    std::optional<TimeArgument> to;    // none: to its end
};

using CliSettings = std::variant<DecodeSettings, MonitorSettings, SendSettings, PortsSettings,
                                 PlotSettings, ExportSettings, InfoSettings>;

struct CliCommandLine {
    std::optional<CliSettings> settings;  // set when a subcommand should run
    int exitCode = 0;                     // otherwise: the status to exit with
    std::string output;                   // help or version text, for standard output
    std::string error;                    // a usage error, for standard error
};

// Parses telvix-cli's arguments (without the program name). Never exits, prints, opens a port
// or touches the file system, so tests and the fuzz target can call it freely.
CliCommandLine ParseCliCommandLine(const std::vector<std::string>& arguments);

// The module command's name as `send` takes it ("read-program", ...).
const char* CommandName(ModuleCommand command);
// The command of that name; nothing for a name `send` does not take.
std::optional<ModuleCommand> ModuleCommandNamed(std::string_view name);
// What a program number must be, as `send` says when it is not.
inline constexpr const char* kProgramDigitsNeeded = "three digits, each 1 to 9";

}  // namespace telvix::cli
