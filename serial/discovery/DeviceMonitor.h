#pragma once

namespace telvix::serial {

// Device arrivals and removals on the tty subsystem, from the udev daemon. The owner watches
// Fd() on its own thread (a QSocketNotifier in the window), calls Drain() when it becomes
// readable and then enumerates the ports again.
//
// Without a udev daemon (containers) nothing is ever delivered; DeliversEvents() says so, and
// the owner then runs PortRescan on a PortRescan::kInterval timer instead.
class DeviceMonitor {
  public:
    DeviceMonitor();
    ~DeviceMonitor();
    DeviceMonitor(const DeviceMonitor&) = delete;
    DeviceMonitor& operator=(const DeviceMonitor&) = delete;

    // Non-blocking descriptor that becomes readable on a device event; -1 when no monitor
    // could be set up.
    int Fd() const;
    // Reads every pending event without blocking; returns how many there were.
    int Drain();
    // True when events can arrive: a monitor exists and a udev daemon runs.
    bool DeliversEvents() const;
    // Whether a udev daemon runs on this machine (it keeps its control socket in /run/udev).
    static bool UdevDaemonRunning();

  private:
    struct Handles;
    Handles* m_handles;
};

}  // namespace telvix::serial
