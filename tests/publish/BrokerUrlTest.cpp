// Broker URLs as the command line takes them, and which hosts count as this machine.
#include <gtest/gtest.h>

#include <variant>

#include "publish/BrokerUrl.h"

namespace telvix::publish {
namespace {

struct GoodUrl {
    const char* text;
    bool tls;
    const char* user;
    const char* host;
    int port;
    const char* prefix;
};

TEST(BrokerUrlTest, ReadsSchemeUserHostPortAndPrefix) {
    const GoodUrl cases[] = {
        {"mqtt://broker.example/fleet/truck-7", false, "", "broker.example", 1883, "fleet/truck-7"},
        {"mqtts://broker.example/t", true, "", "broker.example", 8883, "t"},
        {"mqtt://ops@10.0.0.5:1884/v1", false, "ops", "10.0.0.5", 1884, "v1"},
        {"mqtts://a.b@host:65535/x/y/z", true, "a.b", "host", 65535, "x/y/z"},
        {"mqtt://[::1]:1999/car", false, "", "::1", 1999, "car"},
        {"mqtt://[fe80::1]/car", false, "", "fe80::1", 1883, "car"},
    };
    for (const GoodUrl& expected : cases) {
        SCOPED_TRACE(expected.text);
        const auto parsed = ParseBrokerUrl(expected.text);
        ASSERT_TRUE(std::holds_alternative<BrokerUrl>(parsed))
            << std::get<BrokerUrlError>(parsed).reason;
        const BrokerUrl& url = std::get<BrokerUrl>(parsed);
        EXPECT_EQ(url.tls, expected.tls);
        EXPECT_EQ(url.user, expected.user);
        EXPECT_EQ(url.host, expected.host);
        EXPECT_EQ(url.port, expected.port);
        EXPECT_EQ(url.prefix, expected.prefix);
    }
}

TEST(BrokerUrlTest, RefusesUrlsThatCannotNameABrokerAndPrefix) {
    const std::pair<const char*, const char*> cases[] = {
        {"tcp://host/p", "mqtt://"},
        {"host/p", "mqtt://"},
        {"mqtt://host", "topic prefix"},
        {"mqtt://host/", "topic prefix"},
        {"mqtt://host/a//b", "topic prefix"},
        {"mqtt://host/a/", "topic prefix"},
        {"mqtt://host/a/#", "topic prefix"},
        {"mqtt://host/+/b", "topic prefix"},
        {"mqtt:///p", "host"},
        {"mqtt://host:/p", "port"},
        {"mqtt://host:0/p", "port"},
        {"mqtt://host:65536/p", "port"},
        {"mqtt://host:12ab/p", "port"},
        {"mqtt://[::1/p", "host"},
        {"mqtt://::1/p", "host"},
        {"mqtt://@host/p", "user"},
        {"mqtt://user:secret@host/p", "password"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        const auto parsed = ParseBrokerUrl(text);
        ASSERT_TRUE(std::holds_alternative<BrokerUrlError>(parsed));
        EXPECT_NE(std::get<BrokerUrlError>(parsed).reason.find(reason), std::string::npos)
            << std::get<BrokerUrlError>(parsed).reason;
    }
}

TEST(BrokerUrlTest, OnlyTheLoopbackInterfaceCountsAsThisMachine) {
    const std::pair<const char*, bool> cases[] = {
        {"localhost", true},       {"127.0.0.1", true},
        {"127.255.1.2", true},     {"::1", true},
        {"128.0.0.1", false},      {"10.0.0.1", false},
        {"192.0.2.7", false},      {"fe80::1", false},
        {"broker.example", false}, {"localhost.evil", false},
        {"0:0:0:0:0:0:0:1", true},
    };
    for (const auto& [host, loopback] : cases) {
        EXPECT_EQ(IsLoopbackHost(host), loopback) << host;
    }
}

}  // namespace
}  // namespace telvix::publish
