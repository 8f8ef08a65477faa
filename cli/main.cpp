/*
 * Parses the arguments, prints what the parsing produced, and runs the command whose settings type
 * came out of it. Process-wide handling of failed writes is set up between parsing and running,
 * and the command's return value becomes the exit status. Exceptions pass through Run and Main
 * unhandled and are turned into a message in main.
 */
#include <exception>
#include <iostream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/DecodeCommand.h"
#include "cli/ExitStatus.h"
#include "cli/MonitorCommand.h"
#include "cli/OutputErrors.h"
#include "cli/PlotCommand.h"
#include "cli/PortsCommand.h"
#include "cli/SendCommand.h"
#include "cli/SessionCommands.h"
#include "session/FileSizeSignal.h"

namespace {

int Run(const telvix::cli::CliSettings& settings) {
    using namespace telvix::cli;
    // The lambda is instantiated once for each settings type in the variant, and std::visit needs
    // the same return type from all of them, so every command has to return the same type.
    return std::visit(
        [](const auto& selected) {
            using Selected = std::decay_t<decltype(selected)>;
            if constexpr (std::is_same_v<Selected, DecodeSettings>) {
                return RunDecode(selected);
            } else if constexpr (std::is_same_v<Selected, MonitorSettings>) {
                return RunMonitor(selected);
            } else if constexpr (std::is_same_v<Selected, SendSettings>) {
                return RunSend(selected);
            } else if constexpr (std::is_same_v<Selected, PlotSettings>) {
                return RunPlot(selected);
            } else if constexpr (std::is_same_v<Selected, ExportSettings>) {
                return RunExport(selected);
            } else if constexpr (std::is_same_v<Selected, InfoSettings>) {
                return RunInfo(selected);
            } else {
                // Takes whatever type has no branch above, so a new settings type needs its own
                // branch or it is handed to RunPorts.
                return RunPorts(selected);
            }
        },
        settings);
}

int Main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const telvix::cli::CliCommandLine commandLine = telvix::cli::ParseCliCommandLine(arguments);
    std::cout << commandLine.output << std::flush;
    std::cerr << commandLine.error << std::flush;
    // Without settings there is nothing to run, and the parser's exit code stands.
    if (!commandLine.settings) {
        return commandLine.exitCode;
    }
    std::ios::sync_with_stdio(false);
    // Both calls come before Run so that they already apply to the first thing a command writes.
    telvix::cli::ReportBrokenPipesAsErrors();
    // A capture or the standard output past the file size limit is a write failure as well.
    telvix::session::ReportFileSizeLimitAsWriteErrors();
    return Run(*commandLine.settings);
}

}  // namespace

// Whatever escapes a command (memory exhausted, a library's own error) ends the tool with a
// message and the failure status rather than an abort.
int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "telvix-cli: " << error.what() << '\n';
    } catch (...) {
        // Reached for thrown values not derived from std::exception, which carry no what() to
        // print.
        std::cerr << "telvix-cli: unexpected error\n";
    }
    return telvix::cli::kExitFailure;
}
