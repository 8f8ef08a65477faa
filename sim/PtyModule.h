#pragma once

#include <cstddef>
#include <string>

#include "core/result/Outcome.h"

namespace telvix::sim {

// A pseudo-terminal pair standing in for a module's serial port: the master side is the
// module's end of the line, the slave device is what a program opens as its serial port.
// The slave is put in raw mode, so the line carries every 8-bit value unchanged, and is kept
// open here as well, so the line's settings survive programs that open and close it and the
// master never reads a hang-up while nobody has the port open.
class PtyModule {
  public:
    // A new pair; the reason ("posix_openpt: ..." and its error number) when none can be had.
    static core::OutcomeOf<PtyModule> Open();
    ~PtyModule();
    PtyModule(PtyModule&& other) noexcept;
    PtyModule& operator=(PtyModule&& other) noexcept;
    PtyModule(const PtyModule&) = delete;
    PtyModule& operator=(const PtyModule&) = delete;

    const std::string& DevicePath() const { return m_devicePath; }
    // Non-blocking, close-on-exec.
    int MasterFd() const { return m_master; }

    // Bytes written by the module that the program at the port has not read yet.
    std::size_t UnreadBytes() const;

    // Starts noting when a program opens the port. Its own descriptor of the port stays open
    // throughout, so a program that opens the port for itself alone (TIOCEXCL) does not shut
    // this side out. The reason when the port cannot be watched.
    core::Outcome WatchOpens();
    // Readable once a program has opened the port since WatchOpens(); -1 before it.
    int OpensFd() const { return m_opens; }
    void StopWatchingOpens();

  private:
    PtyModule() = default;
    core::Outcome OpenSlave();
    void Close();

    int m_master = -1;
    int m_slave = -1;
    int m_opens = -1;  // an inotify instance watching the device
    std::string m_devicePath;
};

}  // namespace telvix::sim
