// Another program holds the module's port: Start fails with the open message and the Stopped
// look, and once that program has ended, Start connects.
#include <gtest/gtest.h>

#include <QProcess>
#include <functional>
#include <string>

#include "FaultSupport.h"
#include "PtyModule.h"
#include "protocol/TelemetryFrame.h"

namespace telvix::faults {
namespace {

constexpr const char* kOpenFailure = "Get configuration port has problem.";

// A program that takes the port and says so on its standard output once it has it, and how to
// make it let go.
struct Holder {
    const char* name;
    std::function<void(QProcess&, const std::string& device)> start;
    std::function<void(QProcess&)> release;
};

void PrintTo(const Holder& holder, std::ostream* out) {
    *out << holder.name;
}

// Our own command-line monitor: exclusive tty and an advisory lock, like the window. It prints
// a line for every frame it decodes.
Holder Monitor() {
    return {"telvix-cli monitor",
            [](QProcess& process, const std::string& device) {
                process.start(TELVIX_CLI_EXECUTABLE,
                              {"monitor", "--port", QString::fromStdString(device)});
            },
            [](QProcess& process) { process.terminate(); }};
}

// A program that knows nothing of serial lines and only locks the device, as flock(1) does.
Holder AdvisoryLock() {
    return {"flock(1)",
            [](QProcess& process, const std::string& device) {
                process.start("flock", {"--nonblock", "--close", QString::fromStdString(device),
                                        "sh", "-c", "echo held; exec cat"});
            },
            [](QProcess& process) { process.closeWriteChannel(); }};
}

class PortHeldTest : public ::testing::TestWithParam<Holder> {};

TEST_P(PortHeldTest, StartFailsWhileHeldAndConnectsOnceTheOtherProgramEnded) {
    PtyModule line;
    const std::string frame = EncodeTelemetryFrame("S000000 H0850 J045 ");
    QProcess other;
    GetParam().start(other, line.DevicePath());
    ASSERT_TRUE(other.waitForStarted(kHangGuardMs)) << other.errorString().toStdString();
    // Holding it for certain: it has answered on its standard output.
    ASSERT_TRUE(WaitFor(
        [&] {
            WriteAll(line.MasterFd(), frame);
            return other.waitForReadyRead(50) || other.canReadLine();
        },
        kHangGuardMs));

    WindowUnderTest test({line.DevicePath()});
    test.PressStartStop();
    ASSERT_TRUE(WaitFor([&] { return test.Messages().size() == 1; }, kHangGuardMs));
    EXPECT_EQ(WindowUnderTest::FirstLine(test.Messages().front()), kOpenFailure);
    ASSERT_TRUE(test.WaitForStopped());

    GetParam().release(other);
    ASSERT_TRUE(other.waitForFinished(kHangGuardMs));
    EXPECT_EQ(other.exitStatus(), QProcess::NormalExit);

    ASSERT_TRUE(test.Connect());
    ASSERT_TRUE(WriteAll(line.MasterFd(), frame));
    EXPECT_TRUE(WaitFor([&] { return !test.counter.accepted.empty(); }, kHangGuardMs));
    EXPECT_EQ(test.TextOf(ids::kTacho), "0850");
    EXPECT_EQ(test.Messages().size(), 1u);
    test.PressStartStop();
    EXPECT_TRUE(test.WaitForStopped());
}

INSTANTIATE_TEST_SUITE_P(Holders, PortHeldTest, ::testing::Values(Monitor(), AdvisoryLock()),
                         [](const auto& info) { return info.index == 0 ? "Monitor" : "Flock"; });

}  // namespace
}  // namespace telvix::faults
