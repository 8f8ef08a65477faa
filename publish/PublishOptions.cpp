/*
 * Turns the command line's publishing options into what the MQTT client needs: connection
 * settings, client id and queue folder. The refusal checks return an empty string when all is
 * well. BrokerConnection and QueueDirectoryFor dereference the URL, so they need options with a
 * broker.
 */
#include "publish/PublishOptions.h"

#include <mosquitto.h>

#include <cstdlib>

#include "publish/QueueFolderName.h"

namespace telvix::publish {

ConnectionSettings BrokerConnection(const PublishOptions& options, BrokerPassword password) {
    ConnectionSettings settings;
    settings.url = *options.url;
    settings.hasPassword = password.given;
    settings.password = std::move(password.password);
    settings.caFile = options.caFile;
    settings.certFile = options.certFile;
    settings.keyFile = options.keyFile;
    return settings;
}

std::string OptionsWithoutBrokerRefusal(const PublishOptions& options) {
    if (options.url) {
        return {};
    }
    // Compared with a default-constructed set, so a queue size given explicitly but equal to the
    // default goes unnoticed.
    const PublishOptions defaults;
    const bool anyGiven =
        !options.passwordFile.empty() || !options.caFile.empty() || !options.certFile.empty() ||
        !options.keyFile.empty() || !options.clientId.empty() || !options.queueDirectory.empty() ||
        options.queueBytes != defaults.queueBytes || options.allowCommands || options.insecure;
    return anyGiven ? "the broker options (--mqtt-..., --allow-commands) need --mqtt URL" : "";
}

std::string RemoteCommandRefusal(const PublishOptions& options) {
    // Each of these alone lifts the refusal: commands off, no broker, TLS, the insecure override,
    // or a loopback host.
    if (!options.allowCommands || !options.url || options.url->tls || options.insecure ||
        IsLoopbackHost(options.url->host)) {
        return {};
    }
    return "--allow-commands refused: commands would travel unencrypted to " + options.url->host +
           ", which is not this machine's loopback interface; use mqtts:// or, on a trusted "
           "network, --mqtt-insecure";
}

std::string DefaultClientId(const BrokerUrl& url) {
    return "telvix/" + url.prefix;
}

std::string ClientIdFor(const PublishOptions& options) {
    return options.clientId.empty() ? DefaultClientId(*options.url) : options.clientId;
}

std::string ClientIdProblem(const std::string& clientId) {
    if (clientId.empty()) {
        return "a client id that is not empty";
    }
    constexpr std::size_t kLongest = 65535;  // MQTT's limit for a string
    // The length is tested first, so the cast to int below cannot overflow.
    if (clientId.size() > kLongest ||
        mosquitto_validate_utf8(clientId.data(), static_cast<int>(clientId.size())) !=
            MOSQ_ERR_SUCCESS) {
        return "a client id in UTF-8 without control characters, at most 65535 bytes";
    }
    return {};
}

namespace {

std::string StateDirectory() {
    // A relative or empty XDG_STATE_HOME is ignored, since the queue must not depend on the
    // working directory.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') {
        return state;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::string(home) + "/.local/state";
    }
    return "/tmp";
}

}  // namespace

std::string QueueDirectoryFor(const PublishOptions& options) {
    if (!options.queueDirectory.empty()) {
        return options.queueDirectory;
    }
    // The default id names the folder as before there was a choice of id.
    const std::string clientId = ClientIdFor(options);
    // An id given explicitly but equal to the default counts as the default. With prefix "van7" on
    // broker:1883, "telvix/van7" gives broker_1883_van7, while "spare" gives
    // broker_1883_van7@spare.
    const bool ownId = clientId != DefaultClientId(*options.url);
    return StateDirectory() + "/telvix/mqtt/" +
           QueueFolderName(*options.url, ownId ? clientId : std::string());
}

}  // namespace telvix::publish
