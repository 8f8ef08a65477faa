#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "serial/discovery/PortList.h"
#include "serial/discovery/PortNameSource.h"
#include "serial/owner/OwnerThreadInvoker.h"
#include "serial/port/PortSettings.h"
#include "serial/port/SerialPort.h"
#include "serial/worker/ByteQueue.h"
#include "serial/worker/SerialOwner.h"
#include "serial/worker/WorkerWakeUp.h"

namespace telvix::serial {

// The worker that does all port input and output: it opens the port the owner chose, reads it
// and hands every byte to the owner (one byte per notification, or with SetReadBatch whatever
// the port holds at once, up to a limit), writes the bytes the owner queues, and
// closes the port on request. The owner and the worker share only the members below; each flag
// is an atomic word that both read and write without a lock.
//
// Life cycle, all calls on the owner's thread; LinkSession (serial/link/LinkSession.h) is the owner
// that front ends use, and these are its duties. The owner declares its OwnerThreadInvoker
// before the SerialThread, so that the worker is gone before the invoker, and shuts the worker
// down before the port's MessageSink (an OwnerThreadMessageSink on the same invoker, say) goes.
//   SerialThread thread;                      // uses SerialPort::Instance()
//   thread.SetOwner(&owner, &invoker);        // before Create
//   thread.SetReadBatch(n);                   // optional, before Create: see there
//   if (!thread.Create()) { report; end }     // the worker starts parked: it does nothing yet
//   thread.EnumeratePorts(portList);          // start-up and every device change: on each
//                                             // DeviceMonitor event, or where that delivers
//                                             // nothing, when PortRescan(thread.PortNames())
//                                             // .Changed() on a 2 s timer
//   start or stop:      thread.m_bRunning ? thread.Stop()
//                                         : thread.Start(DevicePathForPort(selected));
//                       what a new connection starts from is set up right after Start
//   notifications:      see SerialOwner
//   sending:            thread.QueueByte(b) while m_bRunning is not 0
//   ending:             thread.Shutdown()  (or destroy the object), then the invoker
//
// The link's states (m_bRunning, m_bOpenRequest, m_bCloseRequest):
//   Stopped 0,0,any - Opening 1,1,0 (port not open) - Connected 1,1,0 (open) - Closing 1,0,1.
//
// One turn of the worker, made only while m_bRunning is 1:
//   1. open step  - port not open and open requested: open; WM_PORT_OPENED, or on failure
//                   WM_PORT_ERROR, open request 0, m_bRunning 0 and park (resumed, the turn
//                   goes on with step 3);
//   2. read step  - otherwise: when the rest of the turn has nothing to do (port open, no close
//                   request, TxQueue empty) the worker first sleeps until the port has input
//                   or hangs up, or the owner signals a change; then, open requested, no byte
//                   pending and the port holding something, it reads at once one byte (or
//                   what the port holds, up to the read batch); the bytes go to m_rxByte (the
//                   first) and the batch, m_bBytePending 1, WM_BYTE_RECEIVED (with a read
//                   batch above 1 see SetReadBatch for the hand-over); a failed read gives
//                   WM_PORT_ERROR, open request 0, close request 1;
//   3. transmit   - while the port is open, one byte from TxQueue is written; queued bytes
//                   wait for the next open otherwise;
//   4. close step - close requested (or nothing left to do with the port not open): close the
//                   port if it is open, WM_PORT_CLOSED, close request 0, m_bRunning 0, park.
// The worker waits only in that sleep, in a write held back by the line (at most about 5 ms),
// in a notification, in a message and while parked (on a condition variable until Start or
// Shutdown). It turns only when there is something to do, so a connected, idle link costs no
// wake-ups, and a byte queued on it leaves at once. Start, Stop, Resume, Shutdown, QueueByte
// and TakeReceivedByte signal the sleep; an owner that changes the flags itself must call
// Resume afterwards.
class SerialThread {
  public:
    explicit SerialThread(SerialPort& port = SerialPort::Instance());
    // Shuts the worker down.
    ~SerialThread();
    SerialThread(const SerialThread&) = delete;
    SerialThread& operator=(const SerialThread&) = delete;

    // The receiver of the notifications and the means to reach its thread; both must outlive
    // the worker (until Shutdown has returned). Call once, before Create.
    void SetOwner(SerialOwner* owner, OwnerThreadInvoker* invoker);
    // How many bytes one WM_BYTE_RECEIVED may carry: each read takes what the port holds, up
    // to this many (1 to kMaxReadBatch; 1, the default, hands over byte by byte). An owner that
    // sets more than 1 takes them with TakeReceivedBytes. Call before Create.
    //
    // With more than 1 the hand-over is batched and does not hold the worker up:
    //   - WM_BYTE_RECEIVED is posted, not waited for: the worker reads on while the owner
    //     handles the bytes before, which it takes, all that came so far, in order, with
    //     TakeReceivedBytes. One notification is outstanding at a time; bytes read meanwhile
    //     join it. Only once the bytes not yet taken reach the read batch does the worker stop
    //     reading (m_bBytePending 1) until the owner takes them.
    //   - a line that delivers byte by byte (a read finds one byte, or a sample finds a few) is
    //     sampled: the worker sleeps kSampleTime, the port left unwatched, and hands over what
    //     came meanwhile in one go, as long as bytes keep coming. So such a line costs a
    //     wake-up of each thread per sample time rather than per byte, and no byte waits for
    //     longer than that. A burst that arrives at once (a whole frame) is handed over at once;
    //     the owner's requests (a byte to send, a stop) end a sample's sleep early.
    void SetReadBatch(std::size_t maxBytes);
    static constexpr std::size_t kMaxReadBatch = 64 * 1024;
    static constexpr std::chrono::milliseconds kSampleTime{10};
    // A sample that finds more than this is no byte-by-byte line but a burst or a flood, which
    // is read as fast as it comes.
    static constexpr std::size_t kMostBytesOfASample = 256;

    // Starts the worker thread, parked. False when no thread (or no event descriptor for its
    // sleep) could be created.
    bool Create();

    // Start: settings, path, open request 1, close request 0, m_bRunning 1, resume. Does
    // nothing and returns false while m_bRunning is not 0 (the owner then stops instead). The
    // notifications of the new connection reach the owner only through its event loop, so
    // whatever the caller does right after Start comes first.
    bool Start(const std::string& portPath, const PortSettings& settings = PortSettings{});
    // Stop, and the owner's reaction to WM_PORT_ERROR: close request 1, then open request 0.
    void Stop();
    // Wakes a parked worker after m_bRunning was set to 1, and a sleeping one after any flag
    // changed. A wake-up is never lost: the worker parks only while m_bRunning is 0, checked
    // under the lock that Resume takes, and sleeps only after a last look at the flags.
    void Resume();
    // Leads the worker out of its loop and joins it, promptly, also while the worker waits in a
    // notification or a message (both are cancelled). From the moment it is called
    // no notification reaches the owner. The worker closes the port on its way out. Final and
    // idempotent; owner's thread, also from inside a notification handler.
    void Shutdown();

    // Appends one byte to TxQueue.
    void QueueByte(std::uint8_t byte);
    // Purges the port's driver buffers; only inside the WM_PORT_OPENED handler.
    int PurgePort();
    // Reads m_rxByte and clears m_bBytePending: the WM_BYTE_RECEIVED handler's hand-over.
    std::uint8_t TakeReceivedByte();
    // The same hand-over for a read batch: `bytes` receives every byte read and not yet taken,
    // in arrival order (none when an earlier call took them already), and m_bBytePending is
    // cleared.
    void TakeReceivedBytes(std::vector<std::uint8_t>& bytes);

    // Fills `list` with the present ports (see discovery/PortEnumeration.h): 1 when at least one
    // port was found and no error occurred. Owner's thread; usable as soon as the object exists.
    // An error is shown through the port's MessageSink.
    int EnumeratePorts(PortList& list);
    // Where EnumeratePorts gets its names; nullptr (the default) means libudev. Tests inject
    // names here. Must outlive its use.
    void SetPortNameSource(PortNameSource* source);
    // The source EnumeratePorts uses, for a PortRescan on the same names. Owner's thread.
    PortNameSource& PortNames();

    // Shared with the owner. m_portPath and m_portSettings are written only by Start, while the
    // worker is parked.
    std::string m_portPath;
    PortSettings m_portSettings;
    ByteQueue TxQueue;
    std::atomic<int> m_bBytePending{0};
    std::atomic<std::uint8_t> m_rxByte{0};
    std::atomic<int> m_bOpenRequest{0};
    std::atomic<int> m_bCloseRequest{0};
    std::atomic<int> m_bRunning{0};

  private:
    void Run();
    bool Turn();
    bool OpenStep();
    bool ReadStep();
    std::uint32_t ReadRoom();
    std::uint32_t ReadFollowingBytes(std::uint32_t held, std::uint32_t room);
    bool HandOver(std::uint32_t count);
    bool AwaitInput();
    bool AwaitSample(int fd);
    bool HasNothingToDo() const;
    void TransmitStep();
    bool CloseStep();
    bool WaitWhileParked();
    bool Notify(SerialNotification message);

    SerialPort& m_port;
    SerialOwner* m_pOwner = nullptr;
    OwnerThreadInvoker* m_invoker = nullptr;
    PortNameSource* m_nameSource = nullptr;
    std::unique_ptr<PortNameSource> m_udevNames;

    // The bytes of the last read; written by the worker only while m_bBytePending is 0, read by
    // the owner only while it is 1.
    std::array<std::uint8_t, kMaxReadBatch> m_rxBatch{};
    std::size_t m_rxCount = 0;
    std::size_t m_readBatch = 1;

    // Batched hand-over: the bytes read and not taken yet, in order; a notification is
    // outstanding while there are any. m_bBytePending changes under the same lock.
    std::mutex m_handOverMutex;
    std::vector<std::uint8_t> m_handOver;
    // Worker only: the line is delivering byte by byte, so the next read waits for a sample.
    bool m_sampling = false;

    std::atomic<bool> m_bShutdown{false};
    std::mutex m_parkMutex;
    std::condition_variable m_resumed;
    WorkerWakeUp m_wakeUp;
    std::thread m_worker;
};

}  // namespace telvix::serial
