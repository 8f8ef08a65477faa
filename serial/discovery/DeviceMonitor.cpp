#include "serial/discovery/DeviceMonitor.h"

#include <libudev.h>
#include <unistd.h>

namespace telvix::serial {

struct DeviceMonitor::Handles {
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
};

DeviceMonitor::DeviceMonitor() : m_handles(new Handles) {
    m_handles->context = udev_new();
    if (m_handles->context == nullptr) {
        return;
    }
    // "udev" events, not raw kernel ones: they come after the device node exists and its
    // permissions are set, so a port listed on such an event can be opened at once.
    udev_monitor* monitor = udev_monitor_new_from_netlink(m_handles->context, "udev");
    if (monitor == nullptr) {
        return;
    }
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        udev_monitor_unref(monitor);
        return;
    }
    m_handles->monitor = monitor;
}

DeviceMonitor::~DeviceMonitor() {
    if (m_handles->monitor != nullptr) {
        udev_monitor_unref(m_handles->monitor);
    }
    if (m_handles->context != nullptr) {
        udev_unref(m_handles->context);
    }
    delete m_handles;
}

int DeviceMonitor::Fd() const {
    return m_handles->monitor != nullptr ? udev_monitor_get_fd(m_handles->monitor) : -1;
}

int DeviceMonitor::Drain() {
    if (m_handles->monitor == nullptr) {
        return 0;
    }
    int events = 0;
    while (udev_device* device = udev_monitor_receive_device(m_handles->monitor)) {
        udev_device_unref(device);
        ++events;
    }
    return events;
}

bool DeviceMonitor::DeliversEvents() const {
    return Fd() >= 0 && UdevDaemonRunning();
}

bool DeviceMonitor::UdevDaemonRunning() {
    return access("/run/udev/control", F_OK) == 0;
}

}  // namespace telvix::serial
