#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "publish/BrokerPassword.h"
#include "publish/BrokerUrl.h"
#include "publish/MqttClient.h"

namespace telvix::publish {

// What a front end's command line says about publishing to a broker.
struct PublishOptions {
    std::optional<BrokerUrl> url;  // none: no publishing
    std::string passwordFile;
    std::string caFile;
    std::string certFile;
    std::string keyFile;
    std::string clientId;        // empty: DefaultClientId(url)
    std::string queueDirectory;  // empty: under the state directory (see QueueDirectoryFor)
    std::uint64_t queueBytes = 100ull << 20;
    bool allowCommands = false;
    bool insecure = false;  // allow commands over plain MQTT to a broker elsewhere
};

// How to reach the broker the options name, with the password read for it; the client id and
// last will are the caller's.
ConnectionSettings BrokerConnection(const PublishOptions& options, BrokerPassword password);

// The client id a vehicle publishes with unless told another: telvix/PREFIX. The broker keeps
// one connection per client id, so two monitors with one id would drop each other.
std::string DefaultClientId(const BrokerUrl& url);
// The client id the options publish with.
std::string ClientIdFor(const PublishOptions& options);
// Why the broker could not take this client id; empty when it can.
std::string ClientIdProblem(const std::string& clientId);

// Why these options cannot be used: broker options given without a broker to use them with;
// empty when they can.
std::string OptionsWithoutBrokerRefusal(const PublishOptions& options);

// Why remote commands must stay off with these options; empty when they may go on.
std::string RemoteCommandRefusal(const PublishOptions& options);

// Where a vehicle's events wait for the broker: --mqtt-queue-dir, or else $XDG_STATE_HOME (or
// ~/.local/state)/telvix/mqtt/ and the folder name QueueFolderName gives, so that each broker,
// vehicle and client id has its own.
std::string QueueDirectoryFor(const PublishOptions& options);

}  // namespace telvix::publish
