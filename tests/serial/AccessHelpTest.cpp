// What the operator is told when a device cannot be opened for want of rights or because
// another program holds it.
#include "serial/port/AccessHelp.h"

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    // With 0660 the group may read and write, and uucp is not privileged, so joining it is the
    // advice.
    EXPECT_EQ(PermissionHelp(DeviceAccess{S_IFCHR | 0660, "root", "uucp", 14}),
              "Permission denied: the device belongs to the group uucp. Join it with \"sudo "
              "usermod -aG uucp $USER\", then log in again");
    // With 0600 the group has no rights at all, so membership would change nothing and the text
    // turns to the udev rule.
    EXPECT_EQ(PermissionHelp(DeviceAccess{S_IFCHR | 0600, "root", "root", 0}),
              std::string("Permission denied: the device is crw------- root:root, which its group "
                          "may not read and write: joining the group would not help. Give your "
                          "user access with a udev rule: the example ") +
                  kUdevRuleExample + " shows how");
    // Here the group could open the device, but what else it may do rules it out, so the reason
    // given differs from the one above.
    EXPECT_EQ(PermissionHelp(DeviceAccess{S_IFCHR | 0660, "root", "disk", 6}),
              std::string("Permission denied: the device is crw-rw---- root:disk, and its group "
                          "disk holds rights far beyond this device: do not join it. Give your "
                          "user access with a udev rule: the example ") +
                  kUdevRuleExample + " shows how");
}

// A group is advised only when its members may read and write the device and joining it gives
// nothing else of weight; otherwise the udev rule is.
TEST(AccessHelpTest, AGroupIsAdvisedOnlyWhenItOpensTheDeviceAndIsNotPrivileged) {
    // The two flags are separate because a harmless group can still be useless: dialout on a 0600
    // device is not privileged, yet it is not advised.
    struct Case {
        unsigned mode;
        const char* group;
        unsigned groupId;
        bool privileged;
        bool joinGroup;
    };
    // 0640 lacks the group's write bit and 0620 its read bit; either is enough to withhold the
    // advice. The group called serial is privileged through its id 0, whatever its name. The empty
    // name with id 4321 is a group without a name: not privileged, but there is nothing to join.
    const Case cases[] = {
        {0660, "dialout", 20, false, true},  {0660, "uucp", 14, false, true},
        {0670, "plugdev", 46, false, true},  {0600, "root", 0, true, false},
        {0600, "dialout", 20, false, false}, {0640, "dialout", 20, false, false},
        {0620, "tty", 5, true, false},       {0660, "root", 0, true, false},
        {0660, "wheel", 10, true, false},    {0660, "sudo", 27, true, false},
        {0660, "adm", 4, true, false},       {0660, "shadow", 42, true, false},
        {0660, "disk", 6, true, false},      {0660, "serial", 0, true, false},
        {0660, "", 4321, false, false},
    };
    for (const Case& c : cases) {
        // std::oct stays in force on the stream, so std::dec is needed before the group id or it
        // would print in octal too.
        SCOPED_TRACE(testing::Message()
                     << std::oct << c.mode << " " << c.group << " " << std::dec << c.groupId);
        EXPECT_EQ(IsPrivilegedGroup(c.group, c.groupId), c.privileged);
        const std::string help =
            PermissionHelp(DeviceAccess{S_IFCHR | c.mode, "root", c.group, c.groupId});
        // The trailing space ends the group name, so a longer name that merely begins the same
        // does not match.
        const std::string join = std::string("usermod -aG ") + c.group + " ";
        // The two searches expect opposite results, so each help text must hold exactly one of the
        // two kinds of advice.
        EXPECT_EQ(help.find(join) != std::string::npos, c.joinGroup) << help;
        EXPECT_EQ(help.find(kUdevRuleExample) != std::string::npos, !c.joinGroup) << help;
    }
}

// The advice names the example rule the package installs from the source tree.
TEST(AccessHelpTest, TheAdvisedUdevRuleIsTheOneThePackageShips) {
    const std::string example = kUdevRuleExample;
    // Takes what follows the last slash, so the check depends on the file name alone and not on
    // the directory the advice gives.
    const std::string name = example.substr(example.rfind('/') + 1);
    EXPECT_EQ(access((std::string(TELVIX_PACKAGING_DIR) + "/udev/" + name).c_str(), R_OK), 0)
        << name;
}

// A file of this process's own, as it stands: its owner, group and mode decide the advice.
TEST(AccessHelpTest, TheAdviceIsForTheDeviceAsItStands) {
    // An array and not a pointer to a literal, because mkstemp writes the chosen name over the X
    // characters.
    char path[] = "/tmp/telvix-access-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const group* own = getgrgid(getegid());
    ASSERT_NE(own, nullptr);
    // The same file is judged under both modes, so AccessOf has to read the mode at each call:
    // 0600 first, then 0660.
    for (const mode_t mode : {0600, 0660}) {
        // fchmod sets the mode exactly, as the umask does not apply to it.
        ASSERT_EQ(fchmod(fd, mode), 0);
        const std::optional<DeviceAccess> stood = AccessOf(path);
        ASSERT_TRUE(stood);
        EXPECT_EQ(stood->group, own->gr_name);
        EXPECT_EQ(stood->groupId, getegid());
        // The mask drops the file type bits that stat keeps in the same field, leaving the
        // permission bits.
        EXPECT_EQ(stood->mode & 0777, mode);
        EXPECT_EQ(OpenFailureReason(EACCES, path), PermissionHelp(stood));
    }
    close(fd);
    unlink(path);
    // With the file gone there is no owner or mode to report, and the failure text must still be
    // made from an empty access.
    EXPECT_FALSE(AccessOf(path));
    EXPECT_EQ(OpenFailureReason(EACCES, path), PermissionHelp(std::nullopt));
}

// Another process holds the line, locked as the port locks it: the open fails naming it.
TEST(AccessHelpTest, ABusyDeviceNamesTheProgramThatHoldsIt) {
    test::PseudoTerminal pty;
    EXPECT_TRUE(DeviceHolders(pty.SlavePath()).empty()) << "this process itself does not count";

    // The ready pipe tells the parent whether the child holds the line; the release pipe keeps the
    // child alive, and so the line held, until the parent closes its end.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child must drop its own copy of the write end, or its read below would never see the
        // end of the pipe and the parent would wait for it forever.
        close(release[1]);
        const int line = open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
        // LOCK_NB makes a lock that is already taken fail at once instead of blocking, so the
        // parent gets a 0 rather than no answer.
        const char ok = line >= 0 && flock(line, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
        char ignored = 0;
        // The read blocks until the parent closes the release pipe and then returns 0, so only a
        // negative result counts as an error.
        if (write(ready[1], &ok, 1) != 1 || read(release[0], &ignored, 1) < 0) {
            _exit(2);
        }
        // _exit skips the exit handlers and static destructors copied from the test program, and
        // the end of the process frees the line and its lock.
        _exit(0);
    }
    // With this copy closed, a child that dies before writing makes the read below return 0
    // instead of hanging.
    close(ready[1]);
    close(release[0]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);

    // The child was forked without an exec, so it goes by the name of the test program.
    const std::string holder = "telvix_serial_tests (process " + std::to_string(child) + ")";
    EXPECT_EQ(DeviceHolders(pty.SlavePath()), std::vector<std::string>{holder});
    test::RecordingMessageSink messages;
    SerialPort port;
    port.SetMessageSink(&messages);
    // Open returns 0 here for a failure; the reason reaches the operator through the message sink.
    EXPECT_EQ(port.Open(PortSettings{}, pty.SlavePath()), 0);
    EXPECT_EQ(messages.Messages(),
              std::vector<std::string>{std::string(kGetConfigurationProblem) +
                                       "\nThe device is busy: " + holder + " has it open"});

    // Closing the last write end lets the child's read return, and waitpid then collects it.
    close(release[1]);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    // Without known holders the text falls back to a general one; with several the verb becomes
    // plural.
    EXPECT_EQ(BusyHelp({}), "The device is busy: another program has it open");
    EXPECT_EQ(BusyHelp({"a (process 1)", "b (process 2)"}),
              "The device is busy: a (process 1), b (process 2) have it open");
}

}  // namespace
}  // namespace telvix::serial
