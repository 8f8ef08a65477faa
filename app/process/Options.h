#pragma once

#include <optional>
#include <string>
#include <vector>

#include "publish/PublishOptions.h"

namespace telvix::app {

// What the window was asked to do from its command line. Without options it behaves exactly as
// it always does; the options only add ports to its port list.
struct AppOptions {
    // Run a virtual module inside the program and list its port, selected.
    bool demo = false;
    // Ports added to the list after every enumeration, as given (see ResolvePortArgument).
    std::vector<std::string> ports;
    // Start the link at once on the selected port, as if Start were pressed.
    bool connect = false;
    // A vehicle to watch through a broker (its URL) and how to reach the broker; the queue and
    // command options are not the window's.
    publish::PublishOptions remote{};
    // A recording to open at once, told by its content when the window starts (see
    // VirtualModuleFor): a session replays, a raw capture plays through a virtual module.
    std::string recording = {};
};

struct AppCommandLine {
    std::optional<AppOptions> options;  // set when the window should open
    int exitCode = 0;                   // otherwise: the status to exit with
    std::string output;                 // help or version text, for standard output
    std::string error;                  // a usage error, for standard error
};

// Parses telvix's arguments (without the program name). Never exits, prints or touches the
// file system, so tests and fuzzers call it freely. Qt's own command-line options are not taken:
// its settings come from its environment variables (QT_QPA_PLATFORM and the like).
AppCommandLine ParseAppCommandLine(const std::vector<std::string>& arguments);

// A --port argument as its list entry: an absolute path stays as it is; a relative path (one
// with a "/") is taken from `workingDirectory`; a bare name such as "ttyUSB0" stays a port name,
// opened under /dev like the names that discovery finds.
std::string ResolvePortArgument(const std::string& argument, const std::string& workingDirectory);

}  // namespace telvix::app
