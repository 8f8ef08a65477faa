#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "serial/port/MessageSink.h"
#include "serial/port/PortSettings.h"

namespace telvix::serial {

// The one serial device of the process: opens a tty as a transparent 8-bit line, moves single
// bytes in and out with short fixed timeouts (reads may also take what has arrived at once),
// discards the driver's buffers and closes it.
//
// Every operation returns 1 for success and 0 for failure; every failure the operator must see
// is reported here, at the point of failure, through the MessageSink, which blocks until the
// message has been dismissed. Callers only branch on the result.
//
// The open is exclusive: TIOCEXCL keeps other users out of the tty, and an advisory flock on
// the device also stops a second open by a privileged process (root passes TIOCEXCL) or through
// another name of the same device. A second open from this or another process fails as a
// failed open.
//
// There is no lock inside. The worker thread makes every call except Purge; the owner calls
// Purge (through SerialThread::PurgePort) only while the worker waits for it to handle the
// port-opened notification.
class SerialPort {
  public:
    static constexpr std::chrono::milliseconds kReadTimeout{5};
    static constexpr std::chrono::milliseconds kWriteTimeout{5};

    // The application's port. Created on first use, lives until the process ends.
    static SerialPort& Instance();

    // Further objects exist only where a test needs two independent ports in one process.
    SerialPort();
    // Releases a device still open, without a message.
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Failure messages go to `sink`; nullptr restores the default (standard error). Set it
    // before the worker runs. The sink must outlive its use by this port.
    void SetMessageSink(MessageSink* sink);
    MessageSink& Messages() const;

    // Opens the device at `path` (see DevicePathForPort) with the speed, byte size, parity and
    // stop bits of `settings`. 0 without a message when already open. A failed open releases
    // the device at once.
    int Open(const PortSettings& settings, const std::string& path);
    // 0 without a message when not open. A failing close is reported and leaves the port not
    // open all the same.
    int Close();
    // Waits at most kReadTimeout for one byte: 1 with count 1 and the byte, or 1 with count 0
    // when nothing came. 0 (reported) when the read failed: a device that went away (unplug,
    // hang-up) or a port that is not open.
    int ReadByte(std::uint8_t& byte, std::uint32_t& count);
    // As ReadByte, but takes whatever the driver holds, up to `capacity` bytes, in one read.
    int ReadBytes(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count);
    // The bytes the driver holds right now, up to `capacity`, without waiting: 0 when there
    // are none or the read fails. Reports nothing; the next ReadBytes meets any failure.
    std::uint32_t ReadHeldBytes(std::uint8_t* buffer, std::uint32_t capacity);
    // Sends one byte within kWriteTimeout; count receives the number of bytes written (0 when
    // the line did not take it in time). 0 (reported) on failure or when not open.
    int WriteByte(std::uint8_t value, std::uint32_t& count);
    int IsOpen() const;
    // Discards both directions of the driver's buffers; callers ignore the result.
    int Purge();

    // The open descriptor, -1 when not open: for waiting on the line together with other events
    // (the worker's sleep). Only the worker may wait on it; the calls above stay the only reads.
    int FileDescriptor() const;

  private:
    int ReportFailure(const char* message, int error);
    int OpenDevice(const std::string& path, int& error);

    std::atomic<int> m_bOpen{0};
    int m_hPort = -1;
    std::atomic<MessageSink*> m_messages{nullptr};
};

}  // namespace telvix::serial
