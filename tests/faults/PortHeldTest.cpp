// Another program holds the module's port: Start fails with the open message and the Stopped
// look, and once that program has ended, Start connects.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/protocol/TelemetryFrame.h"
#include "sim/PtyModule.h"
#include "tests/faults/FaultSupport.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/process-support/ChildProcess.h"

namespace telvix::faults {
namespace {

using test::ChildProcess;

constexpr const char* kOpenFailure = "Get configuration port has problem.";

// A program that takes the port and says so on its standard output once it has it, and how to
// make it let go.
struct Holder {
    const char* name;
    std::function<std::vector<std::string>(const std::string& device)> command;
    std::function<void(ChildProcess&)> release;
};

void PrintTo(const Holder& holder, std::ostream* out) {
    *out << holder.name;
}

// Our own command-line monitor: exclusive tty and an advisory lock, like the window. It prints
// a line for every frame it decodes, and ends cleanly on SIGTERM.
Holder Monitor() {
    return {"telvix-cli monitor",
            [](const std::string& device) {
                return std::vector<std::string>{TELVIX_CLI_EXECUTABLE, "monitor", "--port", device};
            },
            [](ChildProcess& process) { process.Signal(SIGTERM); }};
}

// A program that knows nothing of serial lines and only locks the device, as flock(1) does; it
// lets go when its standard input ends.
Holder AdvisoryLock() {
    return {"flock(1)",
            [](const std::string& device) {
                return std::vector<std::string>{
                    "flock", "--nonblock", "--close", device, "sh", "-c", "echo held; exec cat"};
            },
            [](ChildProcess& process) { process.CloseInput(); }};
}

class PortHeldTest : public ::testing::TestWithParam<Holder> {};

TEST_P(PortHeldTest, StartFailsWhileHeldAndConnectsOnceTheOtherProgramEnded) {
    sim::PtyModule line = Required(sim::PtyModule::Open());
    const std::string frame = core::EncodeTelemetryFrame("S000000 H0850 J045 ");
    ChildProcess other(GetParam().command(line.DevicePath()), ChildProcess::Input::Pipe);
    ASSERT_TRUE(other.Started());
    // Holding it for certain: it has answered on its standard output.
    ASSERT_TRUE(WaitUntil([&] {
        WriteAll(line.MasterFd(), frame);
        return other.ReadLine(std::chrono::milliseconds(50)).has_value();
    }));

    WindowUnderTest test({line.DevicePath()});
    test.PressStartStop();
    ASSERT_TRUE(WaitUntil([&] { return test.Messages().size() == 1; }));
    EXPECT_EQ(WindowUnderTest::FirstLine(test.Messages().front()), kOpenFailure);
    ASSERT_TRUE(test.WaitForStopped());

    GetParam().release(other);
    const std::optional<int> status = other.WaitForExit(std::chrono::milliseconds(kHangGuardMs));
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << other.Errors();

    ASSERT_TRUE(test.Connect());
    ASSERT_TRUE(WriteAll(line.MasterFd(), frame));
    EXPECT_TRUE(WaitUntil([&] { return !test.counter.accepted.empty(); }));
    ASSERT_TRUE(test.WaitForDisplay());
    EXPECT_EQ(test.TextOf(core::ids::kTacho), "0850");
    EXPECT_EQ(test.Messages().size(), 1u);
    test.PressStartStop();
    EXPECT_TRUE(test.WaitForStopped());
}

INSTANTIATE_TEST_SUITE_P(Holders, PortHeldTest, ::testing::Values(Monitor(), AdvisoryLock()),
                         [](const auto& info) { return info.index == 0 ? "Monitor" : "Flock"; });

}  // namespace
}  // namespace telvix::faults
