#include "publish/PublishOptions.h"

#include <cstdlib>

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
    const PublishOptions defaults;
    const bool anyGiven =
        !options.passwordFile.empty() || !options.caFile.empty() || !options.certFile.empty() ||
        !options.keyFile.empty() || !options.queueDirectory.empty() ||
        options.queueBytes != defaults.queueBytes || options.allowCommands || options.insecure;
    return anyGiven ? "the broker options (--mqtt-..., --allow-commands) need --mqtt URL" : "";
}

std::string RemoteCommandRefusal(const PublishOptions& options) {
    if (!options.allowCommands || !options.url || options.url->tls || options.insecure ||
        IsLoopbackHost(options.url->host)) {
        return {};
    }
    return "--allow-commands refused: commands would travel unencrypted to " + options.url->host +
           ", which is not this machine's loopback interface; use mqtts:// or, on a trusted "
           "network, --mqtt-insecure";
}

std::string QueueDirectoryFor(const BrokerUrl& url) {
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') {
        base = state;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        base = std::string(home) + "/.local/state";
    } else {
        base = "/tmp";
    }
    std::string name = url.host + "_" + std::to_string(url.port) + "_" + url.prefix;
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!plain) {
            c = '_';
        }
    }
    return base + "/telvix/mqtt/" + name;
}

}  // namespace telvix::publish
