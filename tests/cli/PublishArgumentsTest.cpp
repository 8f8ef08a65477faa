// The monitor's publishing options as the command line takes them.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/PublishArguments.h"

namespace telvix::cli {
namespace {

// A suffix multiplies by a power of 1024, so "100M" is 100 * 2^20 = 104857600. The last entry is
// 2^34 * 2^30 = 2^64, one more than 64 bits can hold, and has to be refused rather than wrap to 0.
TEST(PublishArgumentsTest, SizesTakeBinaryMultiples) {
    const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
        {"4096", 4096},         {"100M", 100ull << 20},
        {"2k", 2048},           {"1G", 1ull << 30},
        {"", std::nullopt},     {"M", std::nullopt},
        {"10MB", std::nullopt}, {"-1", std::nullopt},
        {"1.5M", std::nullopt}, {"17179869184G", std::nullopt},  // past 64 bits
    };
    for (const auto& [text, size] : cases) {
        EXPECT_EQ(ParseByteSize(text), size) << text;
    }
}

TEST(PublishArgumentsTest, MonitorTakesTheBrokerOptionsAndRefusesBadOnes) {
    const CliCommandLine good = ParseCliCommandLine(
        {"monitor", "--port", "/dev/ttyUSB0", "--mqtt", "mqtts://ops@broker:8884/fleet/v1",
         "--mqtt-ca", "ca.pem", "--mqtt-password-file", "pw", "--mqtt-queue-size", "5M",
         "--mqtt-queue-dir", "/var/q", "--allow-commands", "--mqtt-client-id", "depot-2/v1"});
    // Has to stop the test on failure, since the settings are dereferenced on the next line.
    ASSERT_TRUE(good.settings) << good.error;
    const MonitorSettings& monitor = std::get<MonitorSettings>(*good.settings);
    ASSERT_TRUE(monitor.publish.url);
    // The prefix comes without the slash that parts it from the host, while the slash between its
    // own levels stays.
    EXPECT_EQ(monitor.publish.url->prefix, "fleet/v1");
    EXPECT_EQ(monitor.publish.url->port, 8884);
    EXPECT_EQ(monitor.publish.caFile, "ca.pem");
    EXPECT_EQ(monitor.publish.passwordFile, "pw");
    EXPECT_EQ(monitor.publish.queueBytes, 5u << 20);
    EXPECT_EQ(monitor.publish.queueDirectory, "/var/q");
    EXPECT_EQ(monitor.publish.clientId, "depot-2/v1");
    EXPECT_TRUE(monitor.publish.allowCommands);
    EXPECT_FALSE(monitor.publish.insecure);

    // Where a list has a second option, its URL is a usable one, so the refusal has to come from
    // that second option. The client ids tried are an empty one, one with a byte that is not valid
    // UTF-8 and one with a control character.
    const std::vector<std::vector<std::string>> bad = {
        {"--mqtt", "tcp://broker/p"},
        {"--mqtt", "mqtt://broker"},
        {"--mqtt", "mqtt://user:pw@broker/p"},
        {"--mqtt", "mqtt://broker/p", "--mqtt-queue-size", "0"},
        {"--mqtt", "mqtt://broker/p", "--mqtt-password", "secret"},
        {"--mqtt", "mqtt://broker/p", "--mqtt-client-id", ""},
        {"--mqtt", "mqtt://broker/p", "--mqtt-client-id", "car\xff"},
        {"--mqtt", "mqtt://broker/p", "--mqtt-client-id", "car\n2"},
    };
    // Taken by value because the command and its port are inserted in front. After that, index 3
    // is "--mqtt" and index 4 the URL, which names the case in a failure message.
    for (std::vector<std::string> options : bad) {
        options.insert(options.begin(), {"monitor", "--port", "/dev/ttyUSB0"});
        const CliCommandLine parsed = ParseCliCommandLine(options);
        EXPECT_FALSE(parsed.settings) << options[4];
        EXPECT_EQ(parsed.exitCode, 2);
        // Each publishing option's name starts with "--mqtt", so this holds whichever of them the
        // message names.
        EXPECT_NE(parsed.error.find("--mqtt"), std::string::npos) << parsed.error;
    }
}

// The whole message is compared, so a change of wording in the parser has to be made here too.
// Each entry supplies the middle part, between "needs" and the quoted URL.
TEST(PublishArgumentsTest, AnUnusableBrokerUrlIsToldInOneSentence) {
    const std::pair<const char*, const char*> cases[] = {
        {"tcp://broker/p", "a broker URL with mqtt:// or mqtts:// at its start"},
        {"mqtt://broker", "a broker URL with a topic prefix after the host (mqtt://host/PREFIX)"},
        {"mqtt://broker:0/p", "a broker URL with a host and, if any, a port from 1 to 65535"},
        {"mqtt://@broker/p", "a broker URL with a user name that is not empty before '@'"},
        {"mqtt://user:pw@broker/p",
         "a broker URL without a password (use --mqtt-password-file or TELVIX_MQTT_PASSWORD)"},
        {"mqtt://broker/a//b",
         "a broker URL with a topic prefix of non-empty levels without '+' or '#'"},
    };
    for (const auto& [url, needed] : cases) {
        const CliCommandLine parsed =
            ParseCliCommandLine({"monitor", "--port", "/dev/ttyUSB0", "--mqtt", url});
        EXPECT_EQ(parsed.error, std::string("telvix-cli monitor: '--mqtt' needs ") + needed +
                                    ", not '" + url + "' (see telvix-cli monitor --help)\n");
    }
}

}  // namespace
}  // namespace telvix::cli
