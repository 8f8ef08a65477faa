/*
 * Turns the command line into AppOptions or, when parsing stops early, into an exit code and the
 * text to print. CLI11 writes the values into a local AppOptions, which reaches the result only
 * after a successful parse. Separately, ResolvePortArgument prefixes relative device paths with a
 * given directory.
 */
#include "Options.h"

#include <CLI/CLI.hpp>

#include <sstream>

namespace telvix {
namespace {

constexpr const char* kVersionText = "telvix " TELVIX_VERSION_TEXT;

constexpr const char* kDescription =
    "Telvix: monitors and configures a vehicle CAN-bus interface module on a serial port.";

constexpr const char* kFooter =
    R"(Without options the window lists the serial ports that the system reports.
Qt's own settings come from its environment, e.g. QT_QPA_PLATFORM=offscreen on a machine
without a display.)";

void AddOptions(CLI::App& app, AppOptions& options) {
    app.add_flag("--demo", options.demo,
                 "Run a virtual module inside the program on a pseudo-terminal; its port is "
                 "listed and selected, so pressing Start shows a live module");
    // Each --port takes a single value, so in `--port a b` the b is not taken as a second port.
    app.add_option("--port", options.ports,
                   "Also list this device path (a socat pair, a pseudo-terminal, a port that "
                   "discovery does not find); may be given more than once")
        ->type_name("PATH")
        ->allow_extra_args(false)
        ->check(CLI::Validator(
            [](const std::string& path) {
                // CLI11 reads a non-empty string from a validator as the error message and an
                // empty one as acceptance.
                return path.empty() ? std::string("the path is empty") : std::string();
            },
            ""));
}

}  // namespace

AppCommandLine ParseAppCommandLine(const std::vector<std::string>& arguments) {
    CLI::App app{kDescription, "telvix"};
    app.set_version_flag("--version", kVersionText);
    app.footer(kFooter);

    AppOptions options;
    AddOptions(app, options);

    AppCommandLine result;
    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        // --help and --version also arrive here as exceptions: exit() then writes to out and
        // returns 0, while real errors go to err with a nonzero code.
        std::ostringstream out;
        std::ostringstream err;
        result.exitCode = app.exit(error, out, err);
        result.output = out.str();
        result.error = err.str();
        return result;
    }
    result.options = std::move(options);
    return result;
}

std::string ResolvePortArgument(const std::string& argument, const std::string& workingDirectory) {
    // A bare name such as ttyUSB0 has no slash and is kept as a port name, not taken for a file.
    if (argument.empty() || argument.front() == '/' || argument.find('/') == std::string::npos) {
        return argument;
    }
    std::string relative = argument;
    // With /home/u, "././pty" becomes "/home/u/pty", while "../pty" keeps its dots and becomes
    // "/home/u/../pty".
    while (relative.rfind("./", 0) == 0) {
        relative.erase(0, 2);
    }
    if (workingDirectory.empty() || workingDirectory.back() == '/') {
        return workingDirectory + relative;
    }
    return workingDirectory + "/" + relative;
}

}  // namespace telvix
