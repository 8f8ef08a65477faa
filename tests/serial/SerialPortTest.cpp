/*
 * Drives a real SerialPort against a pseudo-terminal whose master side plays the module. It covers
 * the line settings made on opening, reading and writing of single bytes, purging, exclusive use
 * of the device and the messages shown on failure. The port answers 1 for success and 0 for
 * failure, and a read that times out is a success with a count of zero. Most tests therefore check
 * three things together: the result, the byte count and the recorded messages.
 */
#include "serial/port/SerialPort.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "serial/port/PortMessages.h"
#include "tests/serial/PseudoTerminal.h"
#include "tests/serial/RecordingMessageSink.h"
#include "tests/wait-support/WaitFor.h"

namespace telvix::serial {
namespace {

using test::FirstLine;
using test::PseudoTerminal;
using test::RecordingMessageSink;

// The port is declared last and so destroyed first, while the message sink it points to and the
// terminal it has open still exist.
class SerialPortTest : public testing::Test {
  protected:
    void SetUp() override { port.SetMessageSink(&messages); }

    std::vector<std::uint8_t> ReadFromModule(std::size_t count) {
        std::vector<std::uint8_t> bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::uint8_t byte = 0;
            std::uint32_t got = 0;
            // Ends on a failed read, so the caller gets fewer bytes than it asked for. A timeout
            // with no byte is no failure and the loop tries again until the five seconds are over.
            if (port.ReadByte(byte, got) == 0) {
                break;
            }
            if (got == 1) {
                bytes.push_back(byte);
            }
        }
        return bytes;
    }

    PseudoTerminal pty;
    RecordingMessageSink messages;
    SerialPort port;
};

struct FlowControlCase {
    const char* name;
    bool hardwareFlowControl;
};

void PrintTo(const FlowControlCase& c, std::ostream* out) {
    *out << c.name;
}

// Adds the parameter to the shared fixture; TEST_P needs both in one class.
class SerialPortLineTest : public SerialPortTest,
                           public testing::WithParamInterface<FlowControlCase> {};

TEST_P(SerialPortLineTest, OpenSetsRaw9600Line8N1AndKeepsHardwareFlowControl) {
    // Start from a cooked line at another speed with parity, as a device may report it.
    termios before = pty.SlaveSettings();
    // The old size bits are cleared first because CSIZE is a field of several bits: CS7 set on top
    // of CS8 would still read as CS8. The settings here are the opposite of those expected later,
    // so one that Open leaves alone shows up.
    before.c_cflag = (before.c_cflag & ~tcflag_t{CSIZE | CRTSCTS}) | CS7 | PARENB | CSTOPB;
    // Hardware flow control is the exception: Open has to leave it as it found it, whether on or
    // off.
    if (GetParam().hardwareFlowControl) {
        before.c_cflag |= CRTSCTS;
    }
    before.c_iflag |= ICRNL | IXON | ISTRIP;
    before.c_oflag |= OPOST | ONLCR;
    before.c_lflag |= ICANON | ECHO | ISIG;
    cfsetispeed(&before, B115200);
    cfsetospeed(&before, B115200);
    pty.SetSlaveSettings(before);

    ASSERT_EQ(port.Open(PortSettings{}, pty.SlavePath()), 1);

    // Read through the test's own descriptor, which shows what Open set because the settings
    // belong to the terminal.
    const termios after = pty.SlaveSettings();
    EXPECT_EQ(cfgetispeed(&after), B9600);
    EXPECT_EQ(cfgetospeed(&after), B9600);
    EXPECT_EQ(after.c_cflag & CSIZE, tcflag_t{CS8});
    EXPECT_EQ(after.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(after.c_cflag & (CREAD | CLOCAL), tcflag_t{CREAD | CLOCAL});
    EXPECT_EQ((after.c_cflag & CRTSCTS) != 0, GetParam().hardwareFlowControl);
    EXPECT_EQ(after.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | PARMRK), 0u);
    EXPECT_EQ(after.c_oflag & OPOST, 0u);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_TRUE(messages.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(FlowControl, SerialPortLineTest,
                         testing::Values(FlowControlCase{"Off", false},
                                         FlowControlCase{"RtsCts", true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SerialPortTest, ReadOnIdleLineReturnsCountZeroAfterTheTimeout) {
    ASSERT_EQ(port.Open(PortSettings{}, pty.SlavePath()), 1);
    std::uint8_t byte = 0;
    // Starts at a value other than zero, so the check below proves that ReadByte wrote the count.
    std::uint32_t count = 7;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.ReadByte(byte, count), 1);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(count, 0u);
    // The lower bound shows that the read waited for a byte, the upper one that it did not hang.
    EXPECT_GE(elapsed, std::chrono::milliseconds(4));
    EXPECT_LT(elapsed, std::chrono::seconds(1));
    EXPECT_TRUE(messages.Messages().empty());
}

// All 256 values are needed because a cooked line changes some: with ICRNL 0x0D arrives as 0x0A,
// and with IXON 0x11 and 0x13 are swallowed as flow control.
TEST_F(SerialPortTest, EveryByteValuePassesUnchangedInBothDirections) {
    ASSERT_EQ(port.Open(PortSettings{}, pty.SlavePath()), 1);
    const std::vector<std::uint8_t> bytes = test::EveryByteValue();

    pty.WriteToPort(bytes);
    EXPECT_EQ(ReadFromModule(bytes.size()), bytes);

    for (const std::uint8_t byte : bytes) {
        std::uint32_t written = 99;
        ASSERT_EQ(port.WriteByte(byte, written), 1);
        ASSERT_EQ(written, 1u);
    }
    EXPECT_EQ(pty.ReadFromPort(bytes.size(), std::chrono::seconds(5)), bytes);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(SerialPortTest, PurgeDropsPendingInput) {
    ASSERT_EQ(port.Open(PortSettings{}, pty.SlavePath()), 1);
    pty.WriteToPort({'S', '1', '2'});
    // Purge can only drop what has arrived, so all three bytes must be in the port's queue first;
    // a late one would be read below.
    ASSERT_TRUE(test::WaitFor([&] { return pty.PendingInput() == 3; }));

    EXPECT_EQ(port.Purge(), 1);

    std::uint8_t byte = 0;
    std::uint32_t count = 0;
    EXPECT_EQ(port.ReadByte(byte, count), 1);
    EXPECT_EQ(count, 0u);
}

TEST_F(SerialPortTest, OpenTwiceAndCloseTwiceAnswerZeroWithoutMessage) {
    ASSERT_EQ(port.Open(PortSettings{}, pty.SlavePath()), 1);
    PortSettings other;
    // A speed unlike the first, so the check of 9600 below shows that the refused call did not
    // touch the open line.
    other.BaudRate = 19200;
    EXPECT_EQ(port.Open(other, pty.SlavePath()), 0);
    EXPECT_EQ(port.IsOpen(), 1);
    const termios unchanged = pty.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&unchanged), B9600);

    EXPECT_EQ(port.Close(), 1);
    // Closing a closed port answers 0, but it is no error to report.
    EXPECT_EQ(port.Close(), 0);
    EXPECT_EQ(port.IsOpen(), 0);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(SerialPortTest, PortOpensAgainAfterClose) {
    ASSERT_EQ(port.Open(PortSettings{}, pty.SlavePath()), 1);
    ASSERT_EQ(port.Close(), 1);
    ASSERT_EQ(port.Open(PortSettings{}, pty.SlavePath()), 1);
    pty.WriteToPort({0x42});
    EXPECT_EQ(ReadFromModule(1), std::vector<std::uint8_t>{0x42});
}

struct MissingDeviceCase {
    const char* name;
    const char* path;
};

void PrintTo(const MissingDeviceCase& c, std::ostream* out) {
    *out << c.path;
}

class SerialPortMissingDeviceTest : public SerialPortTest,
                                    public testing::WithParamInterface<MissingDeviceCase> {};

// The three paths fail in different ways under the same first line: one does not exist, one is the
// folder that an empty port name leads to, and /dev/null can be opened but has no terminal
// settings to read.
TEST_P(SerialPortMissingDeviceTest, ReportsGetConfigurationProblem) {
    EXPECT_EQ(port.Open(PortSettings{}, GetParam().path), 0);
    EXPECT_EQ(port.IsOpen(), 0);
    const auto shown = messages.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(FirstLine(shown[0]), kGetConfigurationProblem);
}

INSTANTIATE_TEST_SUITE_P(Paths, SerialPortMissingDeviceTest,
                         testing::Values(MissingDeviceCase{"NoSuchDevice", "/dev/telvix-absent"},
                                         MissingDeviceCase{"NoPortName", "/dev/"},
                                         MissingDeviceCase{"NotATerminal", "/dev/null"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SerialPortTest, SecondOpenOfTheSameDeviceInThisProcessFailsAsBusy) {
    ASSERT_EQ(port.Open(PortSettings{}, pty.SlavePath()), 1);
    // A sink of its own, so the message can be tied to the second port.
    RecordingMessageSink secondMessages;
    SerialPort second;
    second.SetMessageSink(&secondMessages);

    EXPECT_EQ(second.Open(PortSettings{}, pty.SlavePath()), 0);
    EXPECT_EQ(second.IsOpen(), 0);
    const auto shown = secondMessages.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::string(kGetConfigurationProblem) +
                            "\nThe device is busy: another program has it open");

    // The failed attempt kept nothing: once the first port is closed the device is free.
    ASSERT_EQ(port.Close(), 1);
    // Also shows that a port object can be used again after a failed open.
    EXPECT_EQ(second.Open(PortSettings{}, pty.SlavePath()), 1);
}

TEST_F(SerialPortTest, OpenFromAnotherProcessFailsWhileThePortIsOpen) {
    ASSERT_EQ(port.Open(PortSettings{}, pty.SlavePath()), 1);
    // Empties the output buffers before they are copied into the child, so pending text cannot be
    // printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RecordingMessageSink quiet;
        SerialPort other;
        other.SetMessageSink(&quiet);
        // The child reports by its exit code, 0 when the open was refused as expected. _exit skips
        // destructors and exit handlers, so the child does not run on into the parent's test
        // program.
        _exit(other.Open(PortSettings{}, pty.SlavePath()) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to check.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other process opened the device";
}

TEST_F(SerialPortTest, RefusedSettingsReleaseTheDeviceAtOnce) {
    PortSettings unusable;
    // Not one of the standard termios speeds, so Open gets as far as applying the settings and
    // fails there, with the device already open.
    unusable.BaudRate = 12345;
    EXPECT_EQ(port.Open(unusable, pty.SlavePath()), 0);
    const auto shown = messages.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(FirstLine(shown[0]), kSetConfigurationProblem);

    // The port object still exists at this point, so the device must have been given up by the
    // failed Open itself and not by a destructor. Opening the path tests the terminal's exclusive
    // mode, and flock the separate lock on the device.
    const int fd = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0) << "the tty is still held exclusively";
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << "the device lock is still held";
    close(fd);
}

TEST_F(SerialPortTest, ModuleGoingAwayGivesOneReadFailure) {
    ASSERT_EQ(port.Open(PortSettings{}, pty.SlavePath()), 1);
    pty.CloseMaster();

    std::uint8_t byte = 0;
    std::uint32_t count = 0;
    // 0 sets a hang-up apart from an idle line, which gives 1 with the same count of zero.
    EXPECT_EQ(port.ReadByte(byte, count), 0);
    EXPECT_EQ(count, 0u);
    const auto shown = messages.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::string(kReadProblem) + "\nThe device has been disconnected");
}

// Writing has no text of its own: its failure is reported under the same first line as a failed
// read. The count is reset to zero even though no byte was tried.
TEST_F(SerialPortTest, WriteOnAPortThatIsNotOpenFailsWithTheReadText) {
    std::uint32_t count = 5;
    EXPECT_EQ(port.WriteByte(0x41, count), 0);
    EXPECT_EQ(count, 0u);
    const auto shown = messages.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(FirstLine(shown[0]), kReadProblem);
}

}  // namespace
}  // namespace telvix::serial
