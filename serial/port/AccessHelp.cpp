#include "serial/port/AccessHelp.h"

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "serial/port/SystemReason.h"

namespace telvix::serial {
namespace {

// The usual group of serial devices on Debian and most other distributions.
constexpr const char* kSerialGroup = "dialout";

std::string ProgramName(const std::string& pid) {
    std::ifstream cmdline("/proc/" + pid + "/cmdline");
    std::string first;
    std::getline(cmdline, first, '\0');
    if (!first.empty()) {
        return first.substr(first.rfind('/') + 1);
    }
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
    if (!fds) {
        return false;
    }
    char target[PATH_MAX];
    while (const dirent* entry = readdir(fds.get())) {
        const std::string link = folder + "/" + entry->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof target);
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

std::string PermissionHelp(const std::string& group) {
    const std::string name = group.empty() ? kSerialGroup : group;
    return "Permission denied: the device belongs to the group " + name +
           ". Join it with \"sudo usermod -aG " + name + " $USER\", then log in again";
}

std::string BusyHelp(const std::vector<std::string>& holders) {
    if (holders.empty()) {
        return SystemReasonText(EBUSY);
    }
    std::string names;
    for (const std::string& holder : holders) {
        names += (names.empty() ? "" : ", ") + holder;
    }
    return "The device is busy: " + names + (holders.size() == 1 ? " has" : " have") + " it open";
}

std::string DeviceGroup(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return {};
    }
    group entry{};
    group* found = nullptr;
    char buffer[4096];
    if (getgrgid_r(status.st_gid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) {
        return {};
    }
    return found->gr_name;
}

std::vector<std::string> DeviceHolders(const std::string& path) {
    std::vector<std::string> holders;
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
            return PermissionHelp(DeviceGroup(path));
        case EBUSY:
        case EWOULDBLOCK:
            return BusyHelp(DeviceHolders(path));
        default:
            return SystemReasonText(error);
    }
}

}  // namespace telvix::serial
