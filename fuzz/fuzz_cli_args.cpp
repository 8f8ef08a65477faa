// Fuzz target: the command-line parsers of the headless programs, given any arguments. Parsing
// must neither crash nor throw, and must end in exactly one outcome: settings to run with, or
// an exit status with its text (help or version on standard output, a usage error on standard
// error), never a failure reported as success.
//
// Input: the first byte picks the program (modulo 3: 0 telvix-cli, 1 telvix-sim, 2 the window);
// the rest is the argument list without the program name, arguments separated by NUL bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/process/Options.h"
#include "cli/CommandLine.h"
#include "sim/SimCommandLine.h"

namespace {

using namespace telvix;

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

std::vector<std::string> SplitArguments(std::string_view text) {
    std::vector<std::string> arguments;
    if (text.empty()) {
        return arguments;
    }
    std::size_t start = 0;
    for (std::size_t nul = text.find('\0'); nul != std::string_view::npos;
         nul = text.find('\0', start)) {
        arguments.emplace_back(text.substr(start, nul - start));
        start = nul + 1;
    }
    arguments.emplace_back(text.substr(start));
    return arguments;
}

// Help and version exit with 0 and text for standard output; usage errors with 2 and one line
// for standard error that starts with the program's name.
void CheckExitOutcome(int exitCode, const std::string& output, const std::string& error,
                      std::string_view program) {
    if (exitCode == 0) {
        Check(!output.empty() && error.empty());
        return;
    }
    Check(exitCode == 2 && output.empty());
    Check(error.size() > program.size() && error.compare(0, program.size(), program) == 0);
    Check(error.find('\n') == error.size() - 1);
}

bool IsProgramNumber(std::uint32_t program) {
    return program >= 111 && program <= 999 && program % 10 != 0 && program / 10 % 10 != 0;
}

void ParseCli(const std::vector<std::string>& arguments) {
    const cli::CliCommandLine result = cli::ParseCliCommandLine(arguments);
    if (!result.settings) {
        CheckExitOutcome(result.exitCode, result.output, result.error, "telvix-cli");
        return;
    }
    Check(result.exitCode == 0 && result.output.empty() && result.error.empty());
    if (const auto* send = std::get_if<cli::SendSettings>(&*result.settings)) {
        if (send->command == cli::ModuleCommand::WriteProgram) {
            Check(IsProgramNumber(send->program));
        }
    }
}

void ParseSim(const std::vector<std::string>& arguments) {
    const sim::SimCommandLine result = sim::ParseSimCommandLine(arguments);
    if (!result.settings) {
        CheckExitOutcome(result.exitCode, result.output, result.error, "telvix-sim");
        return;
    }
    Check(result.exitCode == 0 && result.output.empty() && result.error.empty());
    const sim::RunnerOptions& runner = result.settings->runner;
    Check(std::isfinite(runner.framesPerSecond) && runner.framesPerSecond >= 0);
    Check(runner.module.commandTiming.sleepAfter.count() >= 0);
    Check(!runner.replay);  // the file is read by the program, not the parser
    for (std::uint8_t digit : runner.module.program) {
        Check(digit >= 1 && digit <= 9);
    }
}

void ParseApp(const std::vector<std::string>& arguments) {
    const app::AppCommandLine result = app::ParseAppCommandLine(arguments);
    if (!result.options) {
        CheckExitOutcome(result.exitCode, result.output, result.error, "telvix");
        return;
    }
    Check(result.exitCode == 0 && result.output.empty() && result.error.empty());
    for (const std::string& port : result.options->ports) {
        Check(!port.empty());
        // Relative to an absolute working directory, every path comes out absolute; a bare
        // name stays a name.
        const std::string resolved = app::ResolvePortArgument(port, "/home/user");
        if (port.find('/') == std::string::npos) {
            Check(resolved == port);
        } else {
            Check(resolved.front() == '/');
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::vector<std::string> arguments =
        SplitArguments({reinterpret_cast<const char*>(data + 1), size - 1});
    switch (data[0] % 3) {
        case 0:
            ParseCli(arguments);
            break;
        case 1:
            ParseSim(arguments);
            break;
        default:
            ParseApp(arguments);
            break;
    }
    return 0;
}
