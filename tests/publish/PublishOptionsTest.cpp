// Which publishing options can be used together.
#include <gtest/gtest.h>

#include <functional>
#include <variant>

#include "publish/PublishOptions.h"

namespace telvix::publish {
namespace {

// Broker options are for a broker: given without --mqtt they are refused, not ignored.
TEST(PublishOptionsTest, BrokerOptionsNeedABroker) {
    struct Case {
        const char* what;
        std::function<void(PublishOptions&)> set;
        bool refused;
    };
    const Case cases[] = {
        {"nothing", [](PublishOptions&) {}, false},
        {"password file", [](PublishOptions& o) { o.passwordFile = "p"; }, true},
        {"ca", [](PublishOptions& o) { o.caFile = "ca.pem"; }, true},
        {"client certificate", [](PublishOptions& o) { o.certFile = "c.pem"; }, true},
        {"key", [](PublishOptions& o) { o.keyFile = "k.pem"; }, true},
        {"client id", [](PublishOptions& o) { o.clientId = "spare"; }, true},
        {"queue directory", [](PublishOptions& o) { o.queueDirectory = "/tmp/q"; }, true},
        {"queue size", [](PublishOptions& o) { o.queueBytes = 1024; }, true},
        {"commands", [](PublishOptions& o) { o.allowCommands = true; }, true},
        {"insecure", [](PublishOptions& o) { o.insecure = true; }, true},
    };
    for (const Case& test : cases) {
        PublishOptions options;
        test.set(options);
        EXPECT_EQ(!OptionsWithoutBrokerRefusal(options).empty(), test.refused) << test.what;
        // With a broker, every one of them is in order.
        options.url = std::get<BrokerUrl>(ParseBrokerUrl("mqtt://127.0.0.1/car"));
        EXPECT_EQ(OptionsWithoutBrokerRefusal(options), "") << test.what;
    }
}

}  // namespace
}  // namespace telvix::publish
