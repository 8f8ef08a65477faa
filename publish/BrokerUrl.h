#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace telvix::publish {

// Where a vehicle publishes: mqtt://[user@]host[:port]/PREFIX or mqtts://... for TLS.
struct BrokerUrl {
    bool tls = false;
    std::string user;  // empty: connect without a user name
    std::string host;  // a name, an IPv4 address, or an IPv6 address without its brackets
    std::uint16_t port = 0;
    std::string prefix;  // the topic prefix, without leading or trailing '/'
};

// Why a URL is not usable, as two sentence parts: what is wrong with it ("needs a topic prefix
// after the host"), and what a usable one has ("with a topic prefix after the host").
struct BrokerUrlError {
    std::string reason;
    std::string needed;
};

std::variant<BrokerUrl, BrokerUrlError> ParseBrokerUrl(std::string_view text);

// Whether the host is this machine's loopback interface (localhost, 127.0.0.0/8, ::1), where
// plain MQTT crosses no network.
bool IsLoopbackHost(std::string_view host);

}  // namespace telvix::publish
