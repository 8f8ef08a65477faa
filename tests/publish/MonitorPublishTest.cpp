// telvix-cli monitor publishing to a real Mosquitto broker started by the test, with
// telvix-sim on a pseudo-terminal as the module.
#include <signal.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Broker.h"
#include "ChildProcess.h"
#include "TestClient.h"
#include "WaitFor.h"

namespace telvix::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr auto kPatience = 30s;  // only ever reached when something hangs

// telvix-sim serving its pseudo-terminal until the test ends.
class Simulator {
  public:
    explicit Simulator(std::vector<std::string> options) : m_process(WithProgram(options)) {
        m_device = m_process.ReadLine(kPatience).value_or("");
    }
    const std::string& Device() const { return m_device; }

  private:
    static std::vector<std::string> WithProgram(std::vector<std::string> options) {
        options.insert(options.begin(), TELVIX_SIM);
        return options;
    }
    ChildProcess m_process;
    std::string m_device;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A published event without the "time" and "id" in front: the line the monitor prints.
struct Published {
    std::uint64_t id = 0;
    std::string time;
    std::string line;
};

Published Unstamp(const std::string& payload) {
    Json json = Json::parse(payload);
    Published published;
    EXPECT_EQ(json.begin().key(), "time") << payload;
    EXPECT_EQ(std::next(json.begin()).key(), "id") << payload;
    published.time = json["time"].get<std::string>();
    published.id = json["id"].get<std::uint64_t>();
    json.erase("time");
    json.erase("id");
    published.line = json.dump();
    return published;
}

// The events once repeats are dropped by id, as a subscriber does; a repeat must be the same
// event, and the ids must follow each other without a gap.
std::vector<std::string> Deduplicated(const std::vector<std::string>& payloads) {
    std::vector<std::string> lines;
    std::map<std::uint64_t, std::string> seen;
    std::uint64_t last = 0;
    for (const std::string& payload : payloads) {
        const Published event = Unstamp(payload);
        if (event.id <= last) {
            EXPECT_EQ(seen[event.id], event.line) << "id " << event.id << " repeated differently";
            continue;
        }
        EXPECT_EQ(event.id, last + 1) << "events missing before id " << event.id;
        last = event.id;
        seen[event.id] = event.line;
        lines.push_back(event.line);
    }
    return lines;
}

std::vector<std::string> PayloadsOn(const std::vector<TestClient::Message>& messages,
                                    const std::string& topic) {
    std::vector<std::string> payloads;
    for (const TestClient::Message& message : messages) {
        if (message.topic == topic) {
            payloads.push_back(message.payload);
        }
    }
    return payloads;
}

class MonitorPublishTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/telvix-publish-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
        ::unsetenv("TELVIX_MQTT_PASSWORD");
    }
    void TearDown() override {
        if (!HasFailure()) {
            fs::remove_all(m_directory);
        }
    }

    std::vector<std::string> Monitor(const std::string& device, const std::string& url,
                                     std::vector<std::string> more = {}) const {
        std::vector<std::string> argv = {
            TELVIX_CLI, "monitor", "--port",           device,
            "--mqtt",   url,       "--mqtt-queue-dir", (m_directory / "queue").string()};
        argv.insert(argv.end(), more.begin(), more.end());
        return argv;
    }

    // Reads the monitor's output until `count` more events were printed.
    static bool ReadEvents(ChildProcess& monitor, int count) {
        for (int i = 0; i < count; ++i) {
            if (!monitor.ReadLine(kPatience)) {
                return false;
            }
        }
        return true;
    }

    static std::vector<std::string> PrintedLines(const ChildProcess& monitor) {
        std::vector<std::string> lines;
        for (const std::string& line : Lines(monitor.Output())) {
            lines.push_back(Json::parse(line).dump());
        }
        return lines;
    }

    static auto CountOn(const std::string& topic, std::size_t count) {
        return [topic, count](const std::vector<TestClient::Message>& messages) {
            std::size_t found = 0;
            for (const TestClient::Message& message : messages) {
                found += message.topic == topic ? 1 : 0;
            }
            return found >= count;
        };
    }

    fs::path m_directory;
};

TEST_F(MonitorPublishTest, EventsPublishedAreTheEventsPrintedInTheSameOrder) {
    Broker broker(m_directory);
    ASSERT_TRUE(broker.Start());
    Simulator sim({"--rate", "20", "--corrupt", "4", "--garbage"});
    TestClient subscriber(broker.Port(), {});
    ASSERT_TRUE(subscriber.Connected());
    ASSERT_TRUE(subscriber.Subscribe("truck-7/#"));

    ChildProcess monitor(Monitor(sim.Device(), broker.Url("truck-7")));
    ASSERT_TRUE(ReadEvents(monitor, 12)) << monitor.Errors();
    monitor.Signal(SIGTERM);
    ASSERT_EQ(monitor.WaitForExit(kPatience), 0) << monitor.Errors();
    const std::vector<std::string> printed = PrintedLines(monitor);
    ASSERT_TRUE(subscriber.WaitUntil(CountOn("truck-7/events", printed.size())));
    ASSERT_TRUE(subscriber.WaitUntil(CountOn("truck-7/status", 2)));

    const std::vector<std::string> events = subscriber.Payloads("truck-7/events");
    EXPECT_EQ(events.size(), printed.size()) << "no event twice while the broker stays up";
    EXPECT_EQ(Deduplicated(events), printed);
    EXPECT_NE(monitor.Output().find("\"crc_error\""), std::string::npos);
    EXPECT_TRUE(Unstamp(events.front()).time.ends_with("Z"));

    EXPECT_EQ(subscriber.Payloads("truck-7/status"),
              (std::vector<std::string>{"online", "offline"}));
    // The state retained at the end is the state after the last event.
    const std::vector<std::string> states = subscriber.Payloads("truck-7/state");
    ASSERT_FALSE(states.empty());
    const Json last = Json::parse(printed.back());
    if (last.contains("state")) {
        EXPECT_EQ(Json::parse(states.back()), last["state"]);
    } else {
        EXPECT_EQ(Json::parse(states.back())["crc_errors"], last["crc_errors"]);
    }
    TestClient::Options lateOptions;
    lateOptions.clientId = "late";
    TestClient late(broker.Port(), lateOptions);
    ASSERT_TRUE(late.Subscribe("truck-7/+"));
    ASSERT_TRUE(late.WaitUntil(CountOn("truck-7/state", 1)));
    EXPECT_EQ(late.Payloads("truck-7/state").back(), states.back());
}

// The broker goes away mid-stream; while it is away the monitor is killed and started again.
// Once the broker is back the subscriber has every event, in order.
TEST_F(MonitorPublishTest, NoEventIsLostAcrossABrokerRestartAndAMonitorRestart) {
    Broker::Options brokerOptions;
    brokerOptions.persistence = true;
    Broker broker(m_directory, brokerOptions);
    ASSERT_TRUE(broker.Start());
    Simulator sim({"--rate", "20", "--corrupt", "5"});
    TestClient::Options session;
    session.clientId = "fleet-office";
    session.persistentSession = true;
    TestClient subscriber(broker.Port(), session);
    ASSERT_TRUE(subscriber.Subscribe("car/events"));

    ChildProcess first(Monitor(sim.Device(), broker.Url("car")));
    ASSERT_TRUE(ReadEvents(first, 10)) << first.Errors();
    ASSERT_TRUE(subscriber.WaitUntil(CountOn("car/events", 5)));
    broker.Stop();
    ASSERT_TRUE(ReadEvents(first, 10)) << first.Errors();
    first.Signal(SIGKILL);
    first.WaitForExit(kPatience);

    ChildProcess second(Monitor(sim.Device(), broker.Url("car")));
    // About three seconds without a broker.
    ASSERT_TRUE(ReadEvents(second, 40)) << second.Errors();
    ASSERT_TRUE(broker.Start());
    // The monitor reconnects after its back-off and delivers what it kept; only then is it
    // stopped, so that the queue has nothing left.
    const std::size_t keptBeforeRestart = PrintedLines(first).size() + 40;
    // Its output is read meanwhile: a full pipe would hold it up.
    ASSERT_TRUE(WaitFor(
        [&] { return Deduplicated(subscriber.Payloads("car/events")).size() >= keptBeforeRestart; },
        kPatience, [&] { second.ReadLine(50ms); }))
        << second.Errors() << broker.Log();
    ASSERT_TRUE(ReadEvents(second, 10)) << second.Errors();
    second.Signal(SIGTERM);
    ASSERT_EQ(second.WaitForExit(kPatience), 0) << second.Errors();
    EXPECT_NE(second.Errors().find("keeping events on disk"), std::string::npos) << second.Errors();

    std::vector<std::string> printed = PrintedLines(first);
    const std::vector<std::string> printedLater = PrintedLines(second);
    printed.insert(printed.end(), printedLater.begin(), printedLater.end());
    std::vector<std::string> received;
    ASSERT_TRUE(subscriber.WaitUntil(
        [&](const std::vector<TestClient::Message>& messages) {
            return (received = Deduplicated(PayloadsOn(messages, "car/events"))).size() >=
                   printed.size();
        },
        kPatience))
        << received.size() << " of " << printed.size() << " events\n"
        << second.Errors() << "\n"
        << broker.Log();
    EXPECT_EQ(received, printed);
}

}  // namespace
}  // namespace telvix::test
