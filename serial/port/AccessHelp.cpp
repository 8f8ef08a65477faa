/*
 * Turns the error number of a failed open into a sentence the user can act on. OpenFailureReason
 * chooses the route: for a refused permission AccessOf reads the device's mode and owners and
 * PermissionHelp weighs them, while for a busy device DeviceHolders searches /proc and BusyHelp
 * names what it found. Other errors get the system's own text. Nothing is kept between calls, and
 * details that cannot be found out lead to a more general text, not to an error.
 */
#include "serial/port/AccessHelp.h"

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

#include "serial/port/SystemReason.h"

namespace telvix::serial {
namespace {

// Groups whose members may administer the system, read its logs or secrets, or write its
// disks, memory or terminals: joining one for a serial device gives away far more than it.
constexpr std::string_view kPrivilegedGroups[] = {
    "root", "wheel", "sudo",  "admin",  "adm", "shadow",  "disk",           "kmem",
    "mem",  "tty",   "staff", "docker", "lxd", "libvirt", "systemd-journal"};

// Both bits are needed: 0660 passes, 0640 does not.
bool GroupMayReadAndWrite(unsigned mode) {
    return (mode & S_IRGRP) != 0 && (mode & S_IWGRP) != 0;
}

std::string UdevRuleAdvice() {
    return std::string("Give your user access with a udev rule: the example ") + kUdevRuleExample +
           " shows how";
}

// As ls shows it: "crw-rw----".
std::string ModeText(unsigned mode) {
    std::string text = S_ISCHR(mode) ? "c" : S_ISBLK(mode) ? "b" : S_ISDIR(mode) ? "d" : "-";
    constexpr unsigned kBits[] = {S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP,
                                  S_IXGRP, S_IROTH, S_IWOTH, S_IXOTH};
    // The bits stand in the order of the letters, so i % 3 picks r, w or x: for 0660 the indices
    // 0, 1, 3 and 4 are set, giving "rw-rw----".
    for (std::size_t i = 0; i < std::size(kBits); ++i) {
        text += (mode & kBits[i]) != 0 ? "rwx"[i % 3] : '-';
    }
    return text;
}

std::string GroupText(const DeviceAccess& access) {
    return access.group.empty() ? std::to_string(access.groupId) : access.group;
}

std::string UserName(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    // An unknown user is reported as success with a null result, so both are checked. The name
    // lies in the local buffer and is copied into the returned string.
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) {
        return std::to_string(uid);
    }
    return found->pw_name;
}

std::string GroupName(gid_t gid) {
    group entry{};
    group* found = nullptr;
    char buffer[4096];
    if (getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) {
        // Empty instead of the number, unlike UserName: PermissionHelp must see that there is no
        // name to join.
        return {};
    }
    return found->gr_name;
}

std::string ProgramName(const std::string& pid) {
    std::ifstream cmdline("/proc/" + pid + "/cmdline");
    std::string first;
    // The arguments are separated by NUL bytes, so this reads the first one, the program as it was
    // called.
    std::getline(cmdline, first, '\0');
    if (!first.empty()) {
        // "/usr/bin/cat" becomes "cat"; without a slash, npos + 1 wraps to 0 and the whole text is
        // kept.
        return first.substr(first.rfind('/') + 1);
    }
    // The command line can be empty, as for a zombie. If the process has ended meanwhile, this
    // read fails too and the name stays empty.
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// By the link's text only: following the links of other processes' descriptors could hang on
// whatever they lead to (a network file system, a stuck FUSE mount).
bool HoldsDevice(const std::string& pid, const std::string& devicePath) {
    const std::string folder = "/proc/" + pid + "/fd";
    std::unique_ptr<DIR, int (*)(DIR*)> fds(opendir(folder.c_str()), closedir);
    // Without privileges the descriptors of other users' processes usually cannot be listed, so
    // such a holder goes unnamed.
    if (!fds) {
        return false;
    }
    char target[PATH_MAX];
    while (const dirent* entry = readdir(fds.get())) {
        const std::string link = folder + "/" + entry->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof target);
        // readlink adds no terminating NUL, so the length goes into the comparison; it covers the
        // whole text, and ttyUSB1 does not match ttyUSB10.
        if (length > 0 && devicePath.compare(0, std::string::npos, target,
                                             static_cast<std::size_t>(length)) == 0) {
            return true;
        }
    }
    return false;
}

bool IsNumber(const char* text) {
    if (*text == '\0') {
        return false;
    }
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

// The advice to join the group comes last, once the group is known to have read and write access,
// to be unprivileged and to have a name. A device with mode 0660 and group dialout gets the
// usermod command; with mode 0600 or group tty it gets the udev rule.
std::string PermissionHelp(const std::optional<DeviceAccess>& access) {
    if (!access) {
        return "Permission denied. " + UdevRuleAdvice();
    }
    const std::string device = "Permission denied: the device is " + ModeText(access->mode) + " " +
                               access->owner + ":" + GroupText(*access);
    if (!GroupMayReadAndWrite(access->mode)) {
        return device + ", which its group may not read and write: joining the group would not " +
               "help. " + UdevRuleAdvice();
    }
    if (IsPrivilegedGroup(access->group, access->groupId)) {
        return device + ", and its group " + GroupText(*access) +
               " holds rights far beyond this device: do not join it. " + UdevRuleAdvice();
    }
    if (access->group.empty()) {
        return device + ", whose group has no name here to join. " + UdevRuleAdvice();
    }
    return "Permission denied: the device belongs to the group " + access->group +
           ". Join it with \"sudo usermod -aG " + access->group + " $USER\", then log in again";
}

std::string BusyHelp(const std::vector<std::string>& holders) {
    // No holder found does not mean that there is none, so the text then names nobody.
    if (holders.empty()) {
        return SystemReasonText(EBUSY);
    }
    std::string names;
    for (const std::string& holder : holders) {
        names += (names.empty() ? "" : ", ") + holder;
    }
    return "The device is busy: " + names + (holders.size() == 1 ? " has" : " have") + " it open";
}

// stat follows symbolic links, so a link to a device is judged by the device's own mode and
// owners.
std::optional<DeviceAccess> AccessOf(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return DeviceAccess{status.st_mode, UserName(status.st_uid), GroupName(status.st_gid),
                        status.st_gid};
}

// Id 0 counts whatever its name, even when the name could not be found.
bool IsPrivilegedGroup(const std::string& name, unsigned groupId) {
    return groupId == 0 || std::find(std::begin(kPrivilegedGroups), std::end(kPrivilegedGroups),
                                     name) != std::end(kPrivilegedGroups);
}

std::vector<std::string> DeviceHolders(const std::string& path) {
    std::vector<std::string> holders;
    // The links in /proc show the device's real path, so a symbolic link given as the path must be
    // resolved first or nothing would match. realpath allocates the result here, hence free.
    std::unique_ptr<char, void (*)(void*)> resolved(realpath(path.c_str(), nullptr), std::free);
    struct stat device {};
    if (!resolved || stat(resolved.get(), &device) != 0 || !S_ISCHR(device.st_mode)) {
        return holders;
    }
    const std::string devicePath = resolved.get();
    std::unique_ptr<DIR, int (*)(DIR*)> processes(opendir("/proc"), closedir);
    if (!processes) {
        return holders;
    }
    const std::string self = std::to_string(getpid());
    while (const dirent* entry = readdir(processes.get())) {
        // The cheap tests come first, and the number test also skips /proc/self, which would lead
        // back to this process.
        if (!IsNumber(entry->d_name) || entry->d_name == self ||
            !HoldsDevice(entry->d_name, devicePath)) {
            continue;
        }
        holders.push_back(ProgramName(entry->d_name) + " (process " + entry->d_name + ")");
    }
    return holders;
}

std::string OpenFailureReason(int error, const std::string& path) {
    switch (error) {
        case EACCES:
        case EPERM:
            return PermissionHelp(AccessOf(path));
        case EBUSY:
        // An exclusively opened terminal gives EBUSY, a lock held by another and tried without
        // waiting gives EWOULDBLOCK; either way someone else has the device.
        case EWOULDBLOCK:
            return BusyHelp(DeviceHolders(path));
        default:
            return SystemReasonText(error);
    }
}

}  // namespace telvix::serial
