#pragma once

#include <optional>
#include <string>
#include <vector>

namespace telvix::serial {

// The reason an open of `path` failed with `error`, told so that the operator can act on it:
// for a permission error how to be given access (see PermissionHelp), for a busy device
// the programs that hold it where /proc tells. Other errors, and cases where nothing more can
// be found out, give SystemReasonText. Used for the message box, the status bar and the
// command-line tool alike.
std::string OpenFailureReason(int error, const std::string& path);

// Where the Debian package puts the example udev rule (packaging/udev/70-telvix.rules).
inline constexpr const char* kUdevRuleExample = "/usr/share/doc/telvix/examples/70-telvix.rules";

// Who may open a device file, as far as the advice on a refused open needs it.
struct DeviceAccess {
    unsigned mode = 0;  // the file's type and permission bits (st_mode)
    std::string owner;  // "root"; the number when it has no name
    std::string group;  // "dialout"; empty when the group has no name
    unsigned groupId = 0;
};

// The access of the file at `path`; nothing when it cannot be examined.
std::optional<DeviceAccess> AccessOf(const std::string& path);

// A group whose members hold rights far beyond one device: the administrators' groups, those
// that read logs, secrets or raw disks, and gid 0 under any name.
bool IsPrivilegedGroup(const std::string& name, unsigned groupId);

// For a device the user may not open. When its group may read and write it and is not a
// privileged group: "Permission denied: the device belongs to the group dialout. Join it with
// "sudo usermod -aG dialout $USER", then log in again". Otherwise joining the group would not
// help, or would give away far more than the device: the advice is a udev rule, as the example
// kUdevRuleExample shows. Without access (the device could not be examined) the same.
std::string PermissionHelp(const std::optional<DeviceAccess>& access);
// "The device is busy: cutecom (process 4242) has it open"; without holders, the plain text.
std::string BusyHelp(const std::vector<std::string>& holders);

// Other processes than this one with the device at `path` open: "name (process N)" each, as
// far as /proc lets this user see.
std::vector<std::string> DeviceHolders(const std::string& path);

}  // namespace telvix::serial
