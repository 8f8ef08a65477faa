/*
 * Turns the command line into either a filled set of window options or an exit status with the
 * text to print. The option table ties the options to the fields of one AppOptions, the parser
 * fills those fields in place, and they are handed out only after both the parse and the broker
 * check have passed. Port arguments leave the parse as typed; making a relative one absolute is a
 * separate step, for which the caller supplies the working directory.
 */
#include "app/process/Options.h"

#include "publish/BrokerArguments.h"

#include "args/Parse.h"
#include "args/Readers.h"
#include "generated/TelvixVersion.h"

namespace telvix::app {
namespace {

constexpr const char* kDescription =
    "Telvix: monitors and configures a vehicle CAN-bus interface module on a serial port.";

constexpr const char* kFooter =
    R"(Without options the window lists the serial ports that the system reports.
Qt's own settings come from its environment, e.g. QT_QPA_PLATFORM=offscreen on a machine
without a display.
--mqtt mqtt://[user@]host[:port]/PREFIX (or mqtts:// for TLS) lists a vehicle that
telvix-cli monitor --mqtt publishes; Start shows it as a local module. The password comes
from --mqtt-password-file or TELVIX_MQTT_PASSWORD, never the command line.)";

// Binds the options to fields of `options`, so that object has to stay alive and in place until
// the parse is over.
void AddOptions(args::Command& program, AppOptions& options) {
    program.AddFlag("--demo",
                    "Run a virtual module inside the program on a pseudo-terminal; its port is "
                    "listed and selected, so pressing Start shows a live module",
                    options.demo);
    program.AddOption("--port", "PATH",
                      "Also list this device path (a socat pair, a pseudo-terminal, a port that "
                      "discovery does not find); may be given more than once",
                      args::AppendText(options.ports), args::Use::Repeatable);
    program.AddFlag("--connect",
                    "Start the link at once, as if Start were pressed, on the first --port or "
                    "else the device used last when it is present; otherwise nothing is opened "
                    "and the status bar says why",
                    options.connect);
    publish::AddBrokerOptions(program, options.remote,
                              "List the vehicle this broker URL names as \"mqtt: PREFIX\" (see "
                              "below)");
    // What the file is, its content tells once the window starts, as telvix-cli tells it.
    program.AddOperand("FILE",
                       "A recording to open, told by its content: a session replays (whatever "
                       "its name); a raw capture plays through a virtual module like --demo's, "
                       "and the link starts on it",
                       args::Text(options.recording));
}

}  // namespace

AppCommandLine ParseAppCommandLine(const std::vector<std::string>& arguments) {
    args::Command program("telvix", kDescription);
    program.SetVersion(std::string("telvix ") + kProjectVersion);
    program.SetFooter(kFooter);
    AppOptions options;
    AddOptions(program, options);

    AppCommandLine result;
    // Some fields may be filled by the time the parse stops; returning here leaves
    // `result.options` unset, so a half-read set never opens a window.
    if (std::optional<args::Stop> stop = args::Parse(program, arguments)) {
        result.exitCode = stop->status;
        result.output = std::move(stop->output);
        result.error = std::move(stop->error);
        return result;
    }
    // Broker options without a broker would be silently ignored: a usage error instead.
    if (!publish::OptionsWithoutBrokerRefusal(options.remote).empty()) {
        result.exitCode = args::kExitUsage;
        // The refusal's own text is only tested for being empty; the message shown is this one,
        // with its newline included.
        result.error =
            "telvix: the broker options (--mqtt-...) need '--mqtt' URL (see telvix "
            "--help)\n";
        return result;
    }
    result.options = std::move(options);
    return result;
}

// With "/home/u" as the working directory, "./pts/3" becomes "/home/u/pts/3" and "../x" becomes
// "/home/u/../x", since only leading "./" parts are removed. The test for empty comes first
// because front() needs a character.
std::string ResolvePortArgument(const std::string& argument, const std::string& workingDirectory) {
    if (argument.empty() || argument.front() == '/' || argument.find('/') == std::string::npos) {
        return argument;
    }
    std::string relative = argument;
    while (relative.rfind("./", 0) == 0) {
        relative.erase(0, 2);
    }
    // An empty directory must not gain a slash, which would move the path to the root; "/" already
    // ends in one, so "a/b" gives "/a/b" and not "//a/b".
    if (workingDirectory.empty() || workingDirectory.back() == '/') {
        return workingDirectory + relative;
    }
    return workingDirectory + "/" + relative;
}

}  // namespace telvix::app
