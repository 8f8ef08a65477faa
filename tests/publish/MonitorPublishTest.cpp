// telvix-cli monitor publishing to a real Mosquitto broker started by the test, with
// telvix-sim on a pseudo-terminal as the module.
#include <signal.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/mqtt-support/Broker.h"
#include "tests/mqtt-support/TestClient.h"
#include "tests/process-support/ChildProcess.h"
#include "tests/process-support/SimulatorProcess.h"
#include "tests/process-support/TextLines.h"
#include "tests/wait-support/WaitFor.h"

namespace telvix::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr auto kPatience = 30s;  // only ever reached when something hangs

// telvix-sim serving its pseudo-terminal until the test ends.
struct Simulator : SimulatorProcess {
    explicit Simulator(std::vector<std::string> options)
        : SimulatorProcess(TELVIX_SIM, std::move(options)) {}
};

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

    // The queue in its default place, under $XDG_STATE_HOME as the test sets it.
    static std::vector<std::string> MonitorWithDefaultQueue(const std::string& device,
                                                            const std::string& url,
                                                            std::vector<std::string> more) {
        std::vector<std::string> argv = {TELVIX_CLI, "monitor", "--port", device, "--mqtt", url};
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
            const Json event = Json::parse(line);
            // Link events go to a topic of their own.
            if (event["event"] != "link") {
                lines.push_back(event.dump());
            }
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

    // Waits until `condition` holds, reading the monitor's output meanwhile (a full pipe would
    // hold it up).
    static bool WaitWhileReading(ChildProcess& monitor, const std::function<bool()>& condition) {
        return WaitFor(condition, kPatience, [&monitor] { monitor.ReadLine(20ms); });
    }
    static void PauseWhileReading(ChildProcess& monitor, std::chrono::milliseconds pause) {
        const auto until = std::chrono::steady_clock::now() + pause;
        WaitWhileReading(monitor, [until] { return std::chrono::steady_clock::now() >= until; });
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
    // The link's events as the monitor printed them, each with its time.
    const std::vector<std::string> link = subscriber.Payloads("truck-7/link");
    ASSERT_FALSE(link.empty());
    const Json connected = Json::parse(link.front());
    EXPECT_EQ(connected["event"], "link");
    EXPECT_EQ(connected["state"], "connected");
    EXPECT_TRUE(connected["time"].get<std::string>().ends_with("Z"));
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

    // An event is queued before it is printed: the killed monitor may have queued one more
    // than it printed, never fewer.
    const std::vector<std::string> printedFirst = PrintedLines(first);
    const std::vector<std::string> printedSecond = PrintedLines(second);
    const std::size_t printedCount = printedFirst.size() + printedSecond.size();
    std::vector<std::string> received;
    ASSERT_TRUE(WaitFor(
        [&] {
            received = Deduplicated(subscriber.Payloads("car/events"));
            return received.size() >= printedCount;
        },
        kPatience))
        << received.size() << " of " << printedCount << " events\n"
        << second.Errors() << "\n"
        << broker.Log();
    ASSERT_LE(received.size(), printedCount + 1);
    const std::vector<std::string> receivedFirst(received.begin(),
                                                 received.begin() + printedFirst.size());
    const std::vector<std::string> receivedSecond(received.end() - printedSecond.size(),
                                                  received.end());
    EXPECT_EQ(receivedFirst, printedFirst);
    EXPECT_EQ(receivedSecond, printedSecond);
}

// The replies on PREFIX/command/reply, parsed.
std::vector<Json> Replies(const TestClient& client, const std::string& prefix) {
    std::vector<Json> replies;
    for (const std::string& payload : client.Payloads(prefix + "/command/reply")) {
        replies.push_back(Json::parse(payload));
    }
    return replies;
}

TEST_F(MonitorPublishTest, RemoteCommandsRoundTripThroughTheBrokerToTheModule) {
    Broker broker(m_directory);
    ASSERT_TRUE(broker.Start());
    Simulator sim({"--rate", "4"});
    TestClient office(broker.Port(), {});
    ASSERT_TRUE(office.Subscribe("van/#"));
    ChildProcess monitor(Monitor(sim.Device(), broker.Url("van"), {"--allow-commands"}));
    // The monitor subscribes before it publishes its first event.
    ASSERT_TRUE(WaitWhileReading(monitor, [&] { return !office.Payloads("van/events").empty(); }))
        << monitor.Errors();
    const auto replies = [&](std::size_t count) {
        return WaitWhileReading(monitor, [&] { return Replies(office, "van").size() >= count; });
    };

    office.Publish("van/command", R"({"id":"a","command":"read-program"})");
    ASSERT_TRUE(replies(1)) << monitor.Errors();
    // One at a time and at most one a second: the second of two at once is refused.
    PauseWhileReading(monitor, 1100ms);
    office.Publish("van/command", R"({"id":"b","command":"write-program","program":"789"})");
    office.Publish("van/command", R"({"id":"c","command":"read-program"})");
    ASSERT_TRUE(replies(3)) << monitor.Errors();
    PauseWhileReading(monitor, 1100ms);
    office.Publish("van/command", R"({"id":"d","command":"read-program"})");
    ASSERT_TRUE(replies(4)) << monitor.Errors();
    // Refused as `send` refuses them, before anything is sent.
    office.Publish("van/command", R"({"id":"e","command":"write-program","program":"105"})");
    office.Publish("van/command", R"({"id":7,"command":"format-disk"})");
    office.Publish("van/command", "read-program");
    ASSERT_TRUE(replies(7)) << monitor.Errors();

    // A refusal goes out at once, so replies come in their own order: matched by id.
    std::map<std::string, Json> answers;
    for (const Json& reply : Replies(office, "van")) {
        answers[reply["id"].dump()] = reply;
    }
    ASSERT_EQ(answers.size(), 7u);
    EXPECT_EQ(answers[R"("a")"]["command"], "read-program");
    EXPECT_EQ(answers[R"("a")"]["reply"], "0xB6 0x41 0x01 0x02 0x03 0x7D");
    EXPECT_EQ(answers[R"("a")"]["program_readback"], "123");
    EXPECT_FALSE(answers[R"("b")"].contains("error")) << answers[R"("b")"];
    EXPECT_EQ(answers[R"("b")"]["reply"].get<std::string>().substr(0, 24),
              "0xB6 0x40 0x07 0x08 0x09");
    EXPECT_TRUE(answers[R"("c")"].contains("error")) << answers[R"("c")"];
    EXPECT_EQ(answers[R"("d")"]["program_readback"], "789");
    EXPECT_NE(answers[R"("e")"]["error"].get<std::string>().find("three digits, each 1 to 9"),
              std::string::npos);
    EXPECT_NE(answers["7"]["error"].get<std::string>().find("unknown command 'format-disk'"),
              std::string::npos);
    EXPECT_EQ(answers["null"]["error"], "not a JSON object");
    monitor.Signal(SIGTERM);
    EXPECT_EQ(monitor.WaitForExit(kPatience), 0) << monitor.Errors();
}

TEST_F(MonitorPublishTest, CommandsOverPlainMqttToAnotherMachineAreRefusedBeforeAnythingOpens) {
    struct Case {
        std::vector<std::string> options;
        bool refused;
    };
    const Case cases[] = {
        {{"--mqtt", "mqtt://192.0.2.7/car", "--allow-commands"}, true},
        {{"--mqtt", "mqtt://ops@broker.example:1884/car", "--allow-commands"}, true},
        {{"--mqtt", "mqtt://192.0.2.7/car", "--allow-commands", "--mqtt-insecure"}, false},
        {{"--mqtt", "mqtts://192.0.2.7/car", "--allow-commands"}, false},
        {{"--mqtt", "mqtt://127.0.0.1:9/car", "--allow-commands"}, false},
        {{"--mqtt", "mqtt://192.0.2.7/car"}, false},
    };
    for (const Case& test : cases) {
        std::vector<std::string> argv = {
            TELVIX_CLI,         "monitor",
            "--port",           (m_directory / "no-such-port").string(),
            "--mqtt-queue-dir", (m_directory / "queue").string()};
        argv.insert(argv.end(), test.options.begin(), test.options.end());
        const Finished run = RunToEnd(argv);
        SCOPED_TRACE(test.options[1]);
        const bool refused = run.errors.find("--allow-commands refused") != std::string::npos;
        EXPECT_EQ(refused, test.refused) << run.errors;
        // Refused: a usage error; otherwise the missing port ends it.
        EXPECT_EQ(run.status, test.refused ? 2 : 1) << run.errors;
    }
}

TEST_F(MonitorPublishTest,
       TlsBrokerWithPasswordsTakesTheVehicleAndItsAccessListRefusalsAreReported) {
    ASSERT_TRUE(MakeTestCertificates(m_directory));
    const fs::path passwords = m_directory / "passwords";
    const std::string secret = "car1-s3cret-word";
    ASSERT_TRUE(MakePasswordFile(passwords, "car1", secret));
    ASSERT_TRUE(MakePasswordFile(passwords, "office", "office-word", false));
    {
        // car1 may not publish its state. (Mosquitto's access list grants every subscription
        // and filters at delivery, so a refused subscription cannot be shown with it.)
        std::ofstream acl(m_directory / "acl");
        acl << "user car1\ntopic write fleet/car1/status\ntopic write fleet/car1/events\n"
               "topic write fleet/car1/dropped\ntopic write fleet/car1/command/reply\n"
               "user office\ntopic read fleet/#\ntopic write fleet/+/command\n";
    }
    std::ofstream(m_directory / "car1-password") << secret << "\n";
    Broker::Options options;
    options.passwordFile = passwords.string();
    options.aclFile = (m_directory / "acl").string();
    options.caFile = (m_directory / "ca.crt").string();
    options.certFile = (m_directory / "server.crt").string();
    options.keyFile = (m_directory / "server.key").string();
    Broker broker(m_directory, options);
    ASSERT_TRUE(broker.Start()) << broker.Log();
    Simulator sim({"--rate", "10"});
    TestClient::Options officeLogin;
    officeLogin.clientId = "office";
    officeLogin.user = "office";
    officeLogin.password = "office-word";
    officeLogin.caFile = options.caFile;
    TestClient office(broker.Port(), officeLogin);
    ASSERT_TRUE(office.Connected());
    ASSERT_TRUE(office.Subscribe("fleet/car1/#"));

    const std::string url =
        "mqtts://car1@127.0.0.1:" + std::to_string(broker.Port()) + "/fleet/car1";
    ChildProcess monitor(Monitor(sim.Device(), url,
                                 {"--mqtt-ca", options.caFile, "--mqtt-password-file",
                                  (m_directory / "car1-password").string(), "--allow-commands"}));
    ASSERT_TRUE(WaitWhileReading(monitor,
                                 [&] {
                                     return office.Payloads("fleet/car1/events").size() >= 3 &&
                                            monitor.Errors().find("fleet/car1/state") !=
                                                std::string::npos;
                                 }))
        << monitor.Errors() << broker.Log();
    monitor.Signal(SIGTERM);
    ASSERT_EQ(monitor.WaitForExit(kPatience), 0) << monitor.Errors();

    EXPECT_NE(monitor.Errors().find("refused to take messages on fleet/car1/state"),
              std::string::npos)
        << monitor.Errors();
    EXPECT_EQ(office.Payloads("fleet/car1/state").size(), 0u);
    EXPECT_EQ(office.Payloads("fleet/car1/status").front(), "online");
    EXPECT_EQ(monitor.Errors().find(secret), std::string::npos);
    EXPECT_EQ(monitor.Output().find(secret), std::string::npos);
}

TEST_F(MonitorPublishTest, AWrongPasswordIsReportedAndNeverShown) {
    const fs::path passwords = m_directory / "passwords";
    ASSERT_TRUE(MakePasswordFile(passwords, "car1", "the-right-one"));
    Broker::Options options;
    options.passwordFile = passwords.string();
    Broker broker(m_directory, options);
    ASSERT_TRUE(broker.Start());
    Simulator sim({"--rate", "10"});
    const std::string wrong = "a-wrong-password";
    ::setenv("TELVIX_MQTT_PASSWORD", wrong.c_str(), 1);
    ChildProcess monitor(
        Monitor(sim.Device(), "mqtt://car1@127.0.0.1:" + std::to_string(broker.Port()) + "/car1"));
    ::unsetenv("TELVIX_MQTT_PASSWORD");
    ASSERT_TRUE(WaitWhileReading(monitor, [&] {
        return monitor.Errors().find("refused the connection") != std::string::npos;
    })) << monitor.Errors();
    monitor.Signal(SIGTERM);
    ASSERT_EQ(monitor.WaitForExit(kPatience), 0) << monitor.Errors();
    EXPECT_NE(monitor.Errors().find("Not authorized"), std::string::npos) << monitor.Errors();
    EXPECT_EQ(monitor.Errors().find(wrong), std::string::npos);
    EXPECT_EQ(monitor.Output().find(wrong), std::string::npos);
}

// While the broker is away a small queue fills: the oldest events go, the monitor says so, and
// once the broker is back the count is published and the ids show where the kept ones begin.
TEST_F(MonitorPublishTest, PastTheQueueBoundTheOldestAreDroppedAndTheCountIsPublished) {
    Broker broker(m_directory);  // not started yet
    Simulator sim({"--rate", "20"});
    ChildProcess monitor(Monitor(sim.Device(), broker.Url("bus"), {"--mqtt-queue-size", "8K"}));
    ASSERT_TRUE(ReadEvents(monitor, 20)) << monitor.Errors();
    ASSERT_TRUE(broker.Start());
    TestClient office(broker.Port(), {});
    ASSERT_TRUE(office.Subscribe("bus/#"));
    ASSERT_TRUE(WaitWhileReading(monitor, [&] {
        return !office.Payloads("bus/dropped").empty() && !office.Payloads("bus/events").empty();
    })) << monitor.Errors();
    monitor.Signal(SIGTERM);
    ASSERT_EQ(monitor.WaitForExit(kPatience), 0) << monitor.Errors();

    const Json dropped = Json::parse(office.Payloads("bus/dropped").front());
    const std::uint64_t count = dropped["dropped"].get<std::uint64_t>();
    EXPECT_GE(count, 10u) << dropped;
    EXPECT_EQ(Unstamp(office.Payloads("bus/events").front()).id, count + 1);
    EXPECT_NE(monitor.Errors().find("the queue is full: dropped the oldest"), std::string::npos)
        << monitor.Errors();
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// How often the broker dropped a connection because another one came with its client id.
std::size_t TakeOvers(const Broker& broker) {
    return Count(broker.Log(), "already connected");
}

// Two monitors publish under one prefix. With one client id the broker keeps one connection
// for it and drops the other: one monitor ends with status 1 and says why, rather than take the
// id back, which would have the two drop each other every half second and the vehicle flap
// between online and offline. (A broker that says "session taken over" ends the one running
// first; Mosquitto 2.0.11 only closes its connection, and whichever is closed three times in a
// row first ends.) With a client id of its own each runs, with a queue of its own.
TEST_F(MonitorPublishTest, TwoMonitorsUnderOnePrefixNeedClientIdsOfTheirOwn) {
    struct Case {
        const char* name;
        std::vector<std::string> secondOptions;
        bool oneEnds;
        const char* secondQueue;  // its default folder, beside the first one's
    };
    const Case cases[] = {
        {"one-id", {}, true, "_fleet_same"},
        {"own-ids",
         {"--mqtt-client-id", "telvix/fleet/same/spare"},
         false,
         "_fleet_same@telvix%2Ffleet%2Fsame%2Fspare"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const fs::path directory = m_directory / test.name;
        fs::create_directories(directory);
        Broker broker(directory);
        ASSERT_TRUE(broker.Start());
        Simulator firstSim({"--rate", "5"});
        Simulator secondSim({"--rate", "5"});
        TestClient office(broker.Port(), {});
        ASSERT_TRUE(office.Subscribe("fleet/same/status"));
        const auto online = [&office](std::ptrdiff_t count) {
            return [&office, count] {
                const std::vector<std::string> status = office.Payloads("fleet/same/status");
                return std::count(status.begin(), status.end(), "online") >= count;
            };
        };

        ::setenv("XDG_STATE_HOME", (directory / "state").c_str(), 1);
        ChildProcess first(
            MonitorWithDefaultQueue(firstSim.Device(), broker.Url("fleet/same"), {}));
        ASSERT_TRUE(WaitWhileReading(first, online(1))) << first.Errors();
        ChildProcess second(MonitorWithDefaultQueue(secondSim.Device(), broker.Url("fleet/same"),
                                                    test.secondOptions));
        ::unsetenv("XDG_STATE_HOME");
        // Reading the outputs meanwhile; true once one of them ended.
        const auto oneEnded = [&first, &second] {
            return first.WaitForExit(10ms).has_value() || second.WaitForExit(10ms).has_value();
        };
        ASSERT_TRUE(WaitFor([&] { return online(2)() || oneEnded(); }, kPatience))
            << second.Errors();

        std::vector<ChildProcess*> running = {&first, &second};
        if (test.oneEnds) {
            ASSERT_TRUE(WaitFor(oneEnded, kPatience)) << first.Errors() << broker.Log();
            ChildProcess& ended = first.WaitForExit(0ms) ? first : second;
            running = {&ended == &first ? &second : &first};
            EXPECT_EQ(ended.WaitForExit(0ms), 1) << ended.Errors();
            EXPECT_NE(ended.Errors().find("another monitor is publishing under the prefix "
                                          "'fleet/same'"),
                      std::string::npos)
                << ended.Errors();
            EXPECT_NE(ended.Errors().find("--mqtt-client-id"), std::string::npos);
        }
        // Long enough for several rounds of a back-off that starts at 0.25 s: no connection is
        // dropped for another any more, none that runs is lost.
        const std::size_t takeOvers = TakeOvers(broker);
        std::vector<std::size_t> losses;
        for (const ChildProcess* monitor : running) {
            losses.push_back(Count(monitor->Errors(), "connection lost"));
        }
        EXPECT_FALSE(WaitFor(
            [&running] {
                return std::any_of(running.begin(), running.end(), [](ChildProcess* monitor) {
                    return monitor->WaitForExit(10ms).has_value();
                });
            },
            2s));
        EXPECT_EQ(TakeOvers(broker), takeOvers) << broker.Log();
        EXPECT_EQ(takeOvers > 0, test.oneEnds) << broker.Log();
        EXPECT_EQ(office.Payloads("fleet/same/status").back(), "online");
        for (std::size_t i = 0; i < running.size(); ++i) {
            EXPECT_EQ(Count(running[i]->Errors(), "connection lost"), losses[i])
                << running[i]->Errors();
            running[i]->Signal(SIGTERM);
            EXPECT_EQ(running[i]->WaitForExit(kPatience), 0) << running[i]->Errors();
        }
        const fs::path queues = directory / "state" / "telvix" / "mqtt";
        const std::string host = "127.0.0.1_" + std::to_string(broker.Port());
        EXPECT_TRUE(fs::is_directory(queues / (host + "_fleet_same")));
        EXPECT_TRUE(fs::is_directory(queues / (host + test.secondQueue)));
    }
}

}  // namespace
}  // namespace telvix::test
