/*
 * Registers the broker options on a command, binding each to a member of the caller's
 * PublishOptions. The URL has its own reader, which parses the text into its parts or reports what
 * is needed.
 */
#include "publish/BrokerArguments.h"

#include <variant>

#include "args/Command.h"
#include "args/Readers.h"
#include "publish/BrokerUrl.h"

namespace telvix::publish {

namespace {

// The reader holds a reference to target, so the options must outlive its use. It returns an empty
// string on success, otherwise the message, and leaves target unchanged on failure.
args::Reader UrlReader(std::optional<BrokerUrl>& target) {
    return [&target](const std::string& text) -> std::string {
        auto parsed = ParseBrokerUrl(text);
        if (const auto* error = std::get_if<BrokerUrlError>(&parsed)) {
            return "a broker URL " + error->needed;
        }
        target = std::get<BrokerUrl>(std::move(parsed));
        return {};
    };
}

}  // namespace

void AddBrokerOptions(args::Command& command, PublishOptions& options, std::string urlHelp) {
    command.AddOption("--mqtt", "URL", std::move(urlHelp), UrlReader(options.url));
    command.AddOption("--mqtt-password-file", "FILE", "The broker password: this file's first line",
                      args::Text(options.passwordFile));
    command.AddOption("--mqtt-ca", "FILE",
                      "Certificate authority for mqtts:// (default: the system's)",
                      args::Text(options.caFile));
    command.AddOption("--mqtt-cert", "FILE", "Client certificate for mqtts://",
                      args::Text(options.certFile));
    command.AddOption("--mqtt-key", "FILE", "The client certificate's key",
                      args::Text(options.keyFile));
}

}  // namespace telvix::publish
