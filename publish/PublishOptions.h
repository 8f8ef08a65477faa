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
    std::string queueDirectory;  // empty: QueueDirectoryFor(url)
    std::uint64_t queueBytes = 100ull << 20;
    bool allowCommands = false;
    bool insecure = false;  // allow commands over plain MQTT to a broker elsewhere
};

// How to reach the broker the options name, with the password read for it; the client id and
// last will are the caller's.
ConnectionSettings BrokerConnection(const PublishOptions& options, BrokerPassword password);

// Why these options cannot be used: broker options given without a broker to use them with;
// empty when they can.
std::string OptionsWithoutBrokerRefusal(const PublishOptions& options);

// Why remote commands must stay off with these options; empty when they may go on.
std::string RemoteCommandRefusal(const PublishOptions& options);

// The default place for a vehicle's queue: $XDG_STATE_HOME (or ~/.local/state)
// /telvix/mqtt/HOST_PORT_PREFIX, so that each broker and vehicle has its own.
std::string QueueDirectoryFor(const BrokerUrl& url);

}  // namespace telvix::publish
