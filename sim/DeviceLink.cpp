/*
 * Makes a symbolic link on construction and removes it on destruction, with a second try when a
 * stale link holds the path. An empty m_path means that no link was made, so the destructor leaves
 * the path alone.
 */
#include "sim/DeviceLink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

namespace telvix::sim {
namespace {

constexpr std::string_view kPtyDirectory = "/dev/pts/";

std::optional<std::string> LinkTarget(const std::string& path) {
    char pointsTo[4096];
    const ssize_t length = readlink(path.c_str(), pointsTo, sizeof pointsTo - 1);
    if (length < 0) {
        return std::nullopt;
    }
    // readlink adds no NUL, so the length marks the end.
    return std::string(pointsTo, static_cast<std::size_t>(length));
}

}  // namespace

bool IsStalePtyLink(const std::string& path) {
    const std::optional<std::string> target = LinkTarget(path);
    if (!target || !target->starts_with(kPtyDirectory)) {
        return false;
    }
    struct stat device {};
    // Only ENOENT shows that the device is gone; a refused permission, say, does not.
    return stat(target->c_str(), &device) != 0 && errno == ENOENT;
}

DeviceLink::DeviceLink(std::string linkPath, std::string target)
    : m_path(std::move(linkPath)), m_target(std::move(target)) {
    if (Make()) {
        return;
    }
    m_error = errno;
    // If the second try fails too, m_error stays EEXIST.
    if (m_error == EEXIST && IsStalePtyLink(m_path) && unlink(m_path.c_str()) == 0 && Make()) {
        m_error = 0;
        return;
    }
    m_path.clear();
}

DeviceLink::~DeviceLink() {
    if (m_path.empty()) {
        return;
    }
    if (LinkTarget(m_path) == m_target) {
        unlink(m_path.c_str());
    }
}

bool DeviceLink::Make() {
    return symlink(m_target.c_str(), m_path.c_str()) == 0;
}

}  // namespace telvix::sim
