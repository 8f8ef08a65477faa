// What the operator is told when a device cannot be opened for want of rights or because
// another program holds it.
#include "serial/port/AccessHelp.h"

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serial/port/PortMessages.h"
#include "serial/port/SerialPort.h"
#include "tests/serial/PseudoTerminal.h"
#include "tests/serial/RecordingMessageSink.h"

namespace telvix::serial {
namespace {

TEST(AccessHelpTest, PermissionHelpNamesTheGroupAndHowToJoinIt) {
    EXPECT_EQ(PermissionHelp("uucp"),
              "Permission denied: the device belongs to the group uucp. Join it with \"sudo "
              "usermod -aG uucp $USER\", then log in again");
    EXPECT_EQ(PermissionHelp(""), PermissionHelp("dialout"));

    char path[] = "/tmp/telvix-access-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const group* own = getgrgid(getegid());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(DeviceGroup(path), own->gr_name);
    EXPECT_EQ(OpenFailureReason(EACCES, path), PermissionHelp(own->gr_name));
    close(fd);
    unlink(path);
    EXPECT_EQ(DeviceGroup(path), "");
}

// Another process holds the line, locked as the port locks it: the open fails naming it.
TEST(AccessHelpTest, ABusyDeviceNamesTheProgramThatHoldsIt) {
    test::PseudoTerminal pty;
    EXPECT_TRUE(DeviceHolders(pty.SlavePath()).empty()) << "this process itself does not count";

    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(release[1]);
        const int line = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
        const char ok = line >= 0 && flock(line, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
        char ignored = 0;
        if (write(ready[1], &ok, 1) != 1 || read(release[0], &ignored, 1) < 0) {
            _exit(2);
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);

    const std::string holder = "telvix_serial_tests (process " + std::to_string(child) + ")";
    EXPECT_EQ(DeviceHolders(pty.SlavePath()), std::vector<std::string>{holder});
    test::RecordingMessageSink messages;
    SerialPort port;
    port.SetMessageSink(&messages);
    EXPECT_EQ(port.Open(PortSettings{}, pty.SlavePath()), 0);
    EXPECT_EQ(messages.Messages(),
              std::vector<std::string>{std::string(kGetConfigurationProblem) +
                                       "\nThe device is busy: " + holder + " has it open"});

    close(release[1]);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    EXPECT_EQ(BusyHelp({}), "The device is busy: another program has it open");
    EXPECT_EQ(BusyHelp({"a (process 1)", "b (process 2)"}),
              "The device is busy: a (process 1), b (process 2) have it open");
}

}  // namespace
}  // namespace telvix::serial
