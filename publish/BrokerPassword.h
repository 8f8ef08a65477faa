#pragma once

#include <string>

namespace telvix::publish {

// The broker password: the first line of `passwordFile` when one is named, otherwise the
// environment variable TELVIX_MQTT_PASSWORD, otherwise none. Never taken from the command line
// (other users see it there), and never written to any output or log.
struct BrokerPassword {
    bool given = false;
    std::string password;
    std::string error;  // set when the file could not be read; it never contains the password
};

BrokerPassword ReadBrokerPassword(const std::string& passwordFile);

inline constexpr const char* kPasswordVariable = "TELVIX_MQTT_PASSWORD";

}  // namespace telvix::publish
