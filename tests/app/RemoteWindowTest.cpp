// The window as a remote viewer: telvix-cli monitor publishes a simulated module to a real
// Mosquitto broker, and the window, subscribed through "mqtt: PREFIX", shows what the monitor
// decoded and sends its commands through the broker when the vehicle allows them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/controls/LogView.h"
#include "app/controls/PortListBox.h"
#include "app/layout/ControlText.h"
#include "app/remote/RemoteFeature.h"
#include "app/shell/LinkStatusView.h"
#include "app/shell/MainWindow.h"
#include "core/display/ControlIds.h"
#include "encode/JsonState.h"
#include "tests/app/AppTestSupport.h"
#include "tests/mqtt-support/Broker.h"
#include "tests/mqtt-support/TestClient.h"
#include "tests/process-support/ChildProcess.h"
#include "tests/process-support/SimulatorProcess.h"
#include "tests/process-support/TextLines.h"
#include "tests/wait-support/WaitFor.h"

using namespace telvix::core;

namespace telvix::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr auto kPatience = 30s;  // only ever reached when something hangs
constexpr int kCommandButtons[] = {ids::kReadProgramButton, ids::kWriteProgramButton,
                                   ids::kResetButton,       ids::kClearBButton,
                                   ids::kClearFButton,      ids::kClearDButton};

// Each frame the window accepted: its text and the state after it, as the JSON lines write it.
class FrameRecorder : public TelemetryListener {
  public:
    void OnFrame(const FrameEvent& event) override {
        frames.push_back({std::string(event.text), encode::StateJson(event.state)});
    }
    void OnCrcError(const CrcErrorEvent&) override { ++crcErrors; }
    void OnReply(const ReplyEvent&) override { ++replies; }

    struct Frame {
        std::string text;
        Json state;
    };
    std::vector<Frame> frames;
    int crcErrors = 0;
    int replies = 0;
};

class RemoteWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/telvix-remote-window-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        ::unsetenv("TELVIX_MQTT_PASSWORD");
        broker.emplace(directory);
        ASSERT_TRUE(broker->Start());
        window.Listeners().Add(recorder);
        window.show();
    }
    void TearDown() override {
        if (!HasFailure()) {
            fs::remove_all(directory);
        }
    }

    // The simulator as the module and the monitor publishing it under PREFIX "van".
    void RunVehicle(std::vector<std::string> simulatorOptions, std::vector<std::string> more) {
        simulator.emplace(TELVIX_SIM_EXECUTABLE, std::move(simulatorOptions));
        ASSERT_FALSE(simulator->Device().empty());
        std::vector<std::string> argv = {TELVIX_CLI_EXECUTABLE,
                                         "monitor",
                                         "--port",
                                         simulator->Device(),
                                         "--mqtt",
                                         broker->Url("van"),
                                         "--mqtt-queue-dir",
                                         (directory / "queue").string()};
        argv.insert(argv.end(), more.begin(), more.end());
        monitor.emplace(argv);
    }

    // Opens the vehicle's URL as Connection -> Open Remote Vehicle... does and presses Start.
    void WatchVehicle() {
        QString error;
        ASSERT_TRUE(remote.OpenUrl(QString::fromStdString(broker->Url("van")), error))
            << error.toStdString();
        EXPECT_EQ(window.Dialog().PortList().currentText(), "mqtt: van");
        Press(ids::kStartStopButton);
        EXPECT_EQ(ControlText(window.Dialog().Control(ids::kStartStopButton)), "Stop");
        EXPECT_FALSE(window.Dialog().PortList().isEnabled());
        EXPECT_TRUE(window.windowTitle().endsWith(QString::fromUtf8(" — mqtt: van")))
            << window.windowTitle().toStdString();
    }

    void Press(int id) { qobject_cast<QAbstractButton*>(window.Dialog().Control(id))->click(); }

    // Runs the window's events and reads the monitor's output until `condition` holds.
    bool Wait(const std::function<bool()>& condition) {
        return test::WaitFor(condition, kPatience, [this] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (monitor) {
                monitor->ReadLine(5ms);
            }
        });
    }

    bool CommandButtonsEnabled(bool enabled) const {
        for (const int id : kCommandButtons) {
            if (window.Dialog().Control(id)->isEnabled() != enabled) {
                return false;
            }
        }
        return true;
    }

    std::string StatusText() const { return remote.StatusLabel().text().toStdString(); }
    // The link's health at the status bar's left.
    std::string HealthText() const { return window.LinkStatus().Text().toStdString(); }

    // The frames the monitor printed, in order: text and state.
    std::vector<FrameRecorder::Frame> PrintedFrames() const {
        std::vector<FrameRecorder::Frame> frames;
        // Complete lines only: the last may still be on its way.
        const std::string& output = monitor->Output();
        for (const std::string& line : test::Lines(output.substr(0, output.rfind('\n') + 1))) {
            const Json event = Json::parse(line);
            if (event["event"] == "frame") {
                frames.push_back({event["text"].get<std::string>(), event["state"]});
            }
        }
        return frames;
    }

    fs::path directory;
    std::optional<test::Broker> broker;
    std::optional<test::SimulatorProcess> simulator;
    std::optional<test::ChildProcess> monitor;
    MainWindow window{test::NoPorts()};
    RemoteFeature remote{window, publish::PublishOptions{}};
    FrameRecorder recorder;
};

TEST_F(RemoteWindowTest, ShowsTheStateTheMonitorDecodedFrameByFrame) {
    RunVehicle({"--rate", "20", "--corrupt", "5"}, {});
    WatchVehicle();
    ASSERT_TRUE(Wait([this] { return recorder.frames.size() >= 40 && recorder.crcErrors > 0; }))
        << monitor->Errors();
    EXPECT_NE(StatusText().find("broker connected, vehicle online"), std::string::npos)
        << StatusText();
    // The monitor printed every frame the window shows, in the same order, and the window's
    // state after each is the state the monitor decoded; the window may join the stream late,
    // so its first frame is looked for among the monitor's.
    const std::vector<FrameRecorder::Frame> shown = recorder.frames;
    ASSERT_TRUE(Wait([&] { return PrintedFrames().size() >= shown.size(); }));
    const std::vector<FrameRecorder::Frame> printed = PrintedFrames();
    std::size_t first = 0;
    while (first < printed.size() && printed[first].text != shown.front().text) {
        ++first;
    }
    ASSERT_LE(first + shown.size(), printed.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(shown[i].text, printed[first + i].text) << "frame " << i;
        // The count of rejected frames is the window's own since its Start.
        Json state = shown[i].state;
        Json decoded = printed[first + i].state;
        state.erase("crc_errors");
        decoded.erase("crc_errors");
        EXPECT_EQ(state, decoded) << "frame " << i;
    }
    // The receive log shows the frame texts as a serial link's reception does.
    const std::string last = shown.back().text;
    EXPECT_TRUE(Wait([&] {
        return window.Dialog().RxLog().toPlainText().toStdString().find(last) != std::string::npos;
    }));

    Press(ids::kStartStopButton);
    EXPECT_EQ(ControlText(window.Dialog().Control(ids::kStartStopButton)), "Start");
    EXPECT_TRUE(window.Dialog().PortList().isEnabled());
    // Stopped: nothing more arrives.
    const std::size_t seen = recorder.frames.size();
    const std::size_t printedBefore = PrintedFrames().size();
    ASSERT_TRUE(Wait([&] { return PrintedFrames().size() >= printedBefore + 10; }));
    EXPECT_EQ(recorder.frames.size(), seen);
    monitor->Signal(SIGTERM);
    EXPECT_EQ(monitor->WaitForExit(kPatience), 0) << monitor->Errors();
}

TEST_F(RemoteWindowTest, CommandButtonsAreDisabledWhileTheVehicleRefusesCommands) {
    RunVehicle({"--rate", "10"}, {});
    WatchVehicle();
    ASSERT_TRUE(Wait([this] {
        return StatusText().find("commands not allowed") != std::string::npos;
    })) << StatusText();
    EXPECT_TRUE(CommandButtonsEnabled(false));
    // The vehicle goes away: the broker announces it offline.
    monitor->Signal(SIGTERM);
    EXPECT_EQ(monitor->WaitForExit(kPatience), 0) << monitor->Errors();
    ASSERT_TRUE(Wait([this] { return StatusText().find("vehicle offline") != std::string::npos; }))
        << StatusText();
    EXPECT_TRUE(CommandButtonsEnabled(false));
    // Stop gives the buttons back to a serial link.
    Press(ids::kStartStopButton);
    EXPECT_TRUE(CommandButtonsEnabled(true));
}

TEST_F(RemoteWindowTest, ReadProgramRoundTripsThroughTheBrokerWhenAllowed) {
    RunVehicle({"--rate", "4"}, {"--allow-commands"});
    WatchVehicle();
    ASSERT_TRUE(Wait([this] { return CommandButtonsEnabled(true) && !recorder.frames.empty(); }))
        << StatusText() << monitor->Errors();
    EXPECT_NE(StatusText().find("commands allowed"), std::string::npos) << StatusText();
    Press(ids::kReadProgramButton);
    ASSERT_TRUE(Wait([this] {
        return ControlText(window.Dialog().Control(ids::kProgramReadback)) == "123";
    })) << monitor->Errors();
    EXPECT_EQ(recorder.replies, 1);
    EXPECT_TRUE(Wait([this] {
        return window.Dialog().RxLog().toPlainText().contains("0xB6 0x41 0x01 0x02 0x03");
    }));

    // Write Program with the entry's number, then read back what the module keeps.
    auto* entry = qobject_cast<QLineEdit*>(window.Dialog().Control(ids::kProgramEntry));
    entry->setText(QStringLiteral("789"));
    const auto spaced = std::chrono::steady_clock::now() + 1100ms;
    ASSERT_TRUE(Wait([&] { return std::chrono::steady_clock::now() >= spaced; }));
    Press(ids::kWriteProgramButton);
    ASSERT_TRUE(Wait([this] { return recorder.replies >= 2; })) << monitor->Errors();
    const auto spacedAgain = std::chrono::steady_clock::now() + 1100ms;
    ASSERT_TRUE(Wait([&] { return std::chrono::steady_clock::now() >= spacedAgain; }));
    Press(ids::kReadProgramButton);
    ASSERT_TRUE(Wait([this] {
        return ControlText(window.Dialog().Control(ids::kProgramReadback)) == "789";
    })) << monitor->Errors();
    monitor->Signal(SIGTERM);
    EXPECT_EQ(monitor->WaitForExit(kPatience), 0) << monitor->Errors();
}

// The status bar's link health is the vehicle's while it is watched, as a serial link's would be;
// once the vehicle is offline its values, still shown, are told as stale.
TEST_F(RemoteWindowTest, TheLinkHealthIsTheVehiclesAndGoesStaleOnceItIsOffline) {
    EXPECT_EQ(HealthText(), "stopped");
    RunVehicle({"--rate", "10"}, {});
    WatchVehicle();
    ASSERT_TRUE(Wait([this] { return recorder.frames.size() >= 5; })) << monitor->Errors();
    ASSERT_TRUE(Wait([this] { return HealthText().find("last frame") != std::string::npos; }))
        << HealthText();
    EXPECT_EQ(HealthText().rfind("connected, receiving", 0), 0u) << HealthText();
    EXPECT_FALSE(window.LinkStatus().Warning());

    monitor->Signal(SIGTERM);
    EXPECT_EQ(monitor->WaitForExit(kPatience), 0) << monitor->Errors();
    ASSERT_TRUE(Wait([this] { return StatusText().find("vehicle offline") != std::string::npos; }))
        << StatusText();
    ASSERT_TRUE(Wait([this] { return HealthText().rfind("connected, no frame for", 0) == 0; }))
        << HealthText();
    EXPECT_TRUE(window.LinkStatus().Warning());

    Press(ids::kStartStopButton);
    EXPECT_EQ(HealthText(), "stopped");
    EXPECT_FALSE(window.LinkStatus().Warning());
}

// The vehicle's monitor went away without the broker noticing yet: its retained messages still
// say it is online and takes commands. Read Program goes out, and no reply comes.
TEST_F(RemoteWindowTest, ReadProgramToAVehicleThatIsGoneSaysNoReply) {
    {
        test::TestClient announcer(broker->Port(), {});
        ASSERT_TRUE(announcer.Connected());
        ASSERT_TRUE(announcer.Subscribe("van/#"));
        announcer.Publish("van/status", "online", true);
        announcer.Publish("van/commands", "allowed", true);
        ASSERT_TRUE(announcer.WaitUntil([](const auto& messages) { return messages.size() >= 2; }));
    }
    WatchVehicle();
    ASSERT_TRUE(Wait([this] { return CommandButtonsEnabled(true); })) << StatusText();
    Press(ids::kReadProgramButton);
    EXPECT_TRUE(Wait([this] {
        return test::ShownStatusMessage(*window.statusBar()) ==
               "No reply from the module to Read Program";
    })) << window.statusBar()->currentMessage().toStdString();
}

}  // namespace
}  // namespace telvix::app
