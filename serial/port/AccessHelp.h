#pragma once

#include <string>
#include <vector>

namespace telvix::serial {

// The reason an open of `path` failed with `error`, told so that the operator can act on it:
// for a permission error the group that owns the device and how to join it, for a busy device
// the programs that hold it where /proc tells. Other errors, and cases where nothing more can
// be found out, give SystemReasonText. Used for the message box, the status bar and the
// command-line tool alike.
std::string OpenFailureReason(int error, const std::string& path);

// "Permission denied: the device belongs to the group dialout. Join it with
// "sudo usermod -aG dialout $USER", then log in again"; without a group name, the advice for
// the usual group.
std::string PermissionHelp(const std::string& group);
// "The device is busy: cutecom (process 4242) has it open"; without holders, the plain text.
std::string BusyHelp(const std::vector<std::string>& holders);

// The name of the group that owns the file at `path`; empty when it cannot be told.
std::string DeviceGroup(const std::string& path);
// Other processes than this one with the device at `path` open: "name (process N)" each, as
// far as /proc lets this user see.
std::vector<std::string> DeviceHolders(const std::string& path);

}  // namespace telvix::serial
