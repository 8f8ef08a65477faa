/*
 * Registers the MQTT publishing options on a command and turns their texts into fields of the
 * caller's PublishOptions. The two readers defined here return an empty string on success or a
 * text saying what is wrong, and leave their target unchanged when they refuse. They keep
 * references into the options, so those must stay alive until the arguments have been parsed.
 */
#include "cli/PublishArguments.h"

#include <charconv>
#include <limits>

#include "args/Command.h"
#include "args/Readers.h"
#include "publish/BrokerArguments.h"

namespace telvix::cli {

namespace {

args::Reader SizeReader(std::uint64_t& target) {
    return [&target](const std::string& text) -> std::string {
        const std::optional<std::uint64_t> size = ParseByteSize(text);
        // Zero parses as a valid count but is refused here, so "0" and "0K" fail just as "abc"
        // does.
        if (!size || *size == 0) {
            return "a size in bytes above 0, optionally with K, M or G";
        }
        target = *size;
        return {};
    };
}

args::Reader ClientIdReader(std::string& target) {
    return [&target](const std::string& text) -> std::string {
        if (std::string problem = publish::ClientIdProblem(text); !problem.empty()) {
            return problem;
        }
        target = text;
        return {};
    };
}

}  // namespace

std::optional<std::uint64_t> ParseByteSize(const std::string& text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    // An unsigned from_chars takes no leading blank or sign, and a number above 64 bits sets
    // error, so " 5", "-5" and "M" all yield nothing.
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest == text.data()) {
        return std::nullopt;
    }
    unsigned shift = 0;
    if (rest != end) {
        if (rest + 1 != end) {
            return std::nullopt;
        }
        switch (*rest) {
            case 'K':
            case 'k':
                shift = 10;
                break;
            case 'M':
            case 'm':
                shift = 20;
                break;
            case 'G':
            case 'g':
                shift = 30;
                break;
            default:
                return std::nullopt;
        }
    }
    // Checked before shifting, since the shift would silently drop high bits: with G the limit is
    // 17179869183, so 17179869184G is refused, while 100M passes and gives 104857600.
    if (value > (std::numeric_limits<std::uint64_t>::max() >> shift)) {
        return std::nullopt;
    }
    return value << shift;
}

void AddPublishOptions(args::Command& command, publish::PublishOptions& options) {
    publish::AddBrokerOptions(command, options, "Also publish to this MQTT broker (see below)");
    command.AddOption("--mqtt-client-id", "ID",
                      "This monitor's client id at the broker (default: telvix/PREFIX)",
                      ClientIdReader(options.clientId));
    command.AddOption("--mqtt-queue-dir", "DIR",
                      "Where events wait for the broker (default: under $XDG_STATE_HOME)",
                      args::Text(options.queueDirectory));
    command.AddOption("--mqtt-queue-size", "SIZE", "Bound of that queue (default 100M)",
                      SizeReader(options.queueBytes));
    command.AddFlag("--allow-commands", "Take module commands from PREFIX/command",
                    options.allowCommands);
    command.AddFlag("--mqtt-insecure",
                    "Allow commands over plain MQTT to a broker off this machine",
                    options.insecure);
}

}  // namespace telvix::cli
