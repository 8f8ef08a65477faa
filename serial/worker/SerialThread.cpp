#include "serial/worker/SerialThread.h"

#include <poll.h>

#include <algorithm>
#include <system_error>

#include "serial/discovery/PortEnumeration.h"
#include "serial/discovery/UdevPortNameSource.h"

namespace telvix::serial {
namespace {

// The port's poll events now, without waiting.
short PortEventsNow(int fd) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, 0) > 0) {
        return entry.revents;
    }
    return 0;
}

}  // namespace

SerialThread::SerialThread(SerialPort& port) : m_port(port) {}

SerialThread::~SerialThread() {
    Shutdown();
    m_pOwner = nullptr;
    TxQueue.Clear();
    m_bRunning = 0;
}

void SerialThread::SetOwner(SerialOwner* owner, OwnerThreadInvoker* invoker) {
    m_pOwner = owner;
    m_invoker = invoker;
}

void SerialThread::SetReadBatch(std::size_t maxBytes) {
    m_readBatch = std::clamp<std::size_t>(maxBytes, 1, kMaxReadBatch);
}

bool SerialThread::Create() {
    if (m_worker.joinable()) {
        return true;
    }
    if (!m_wakeUp.IsValid()) {
        return false;
    }
    try {
        m_worker = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool SerialThread::Start(const std::string& portPath, const PortSettings& settings) {
    if (m_bRunning != 0) {
        return false;
    }
    m_portSettings = settings;
    m_portPath = portPath;
    m_bOpenRequest = 1;
    m_bCloseRequest = 0;
    m_bRunning = 1;
    Resume();
    return true;
}

void SerialThread::Stop() {
    m_bCloseRequest = 1;
    m_bOpenRequest = 0;
    m_wakeUp.Signal();
}

void SerialThread::Resume() {
    // Taking the lock after m_bRunning was set orders this wake-up after the worker's last look
    // at the flag: either it saw the 1, or it is already waiting and gets the notification.
    { std::lock_guard lock(m_parkMutex); }
    m_resumed.notify_all();
    m_wakeUp.Signal();
}

void SerialThread::Shutdown() {
    m_bCloseRequest = 1;
    m_bOpenRequest = 0;
    m_bShutdown = true;
    if (m_invoker != nullptr) {
        m_invoker->Shutdown();
    }
    Resume();
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id()) {
        m_worker.join();
    }
}

void SerialThread::QueueByte(std::uint8_t byte) {
    TxQueue.Append(byte);
    m_wakeUp.Signal();
}

int SerialThread::PurgePort() {
    return m_port.Purge();
}

void SerialThread::TakeReceivedBytes(std::vector<std::uint8_t>& bytes) {
    bool workerHeldUp = false;
    {
        std::lock_guard lock(m_handOverMutex);
        // The worker goes on with the storage the owner had: both keep their capacity.
        bytes.clear();
        bytes.swap(m_handOver);
        workerHeldUp = m_bBytePending.exchange(0) != 0;
    }
    // Only a worker that stopped reading for want of room needs to hear of it; waking any
    // other would cost a wake-up per batch for nothing.
    if (workerHeldUp) {
        m_wakeUp.Signal();
    }
}

std::uint8_t SerialThread::TakeReceivedByte() {
    const std::uint8_t byte = m_rxByte;
    m_bBytePending = 0;
    // Taken inside the notification, as usual, this costs no system call: the worker is not
    // asleep then.
    m_wakeUp.Signal();
    return byte;
}

int SerialThread::EnumeratePorts(PortList& list) {
    return telvix::serial::EnumeratePorts(list, PortNames(), m_port.Messages());
}

void SerialThread::SetPortNameSource(PortNameSource* source) {
    m_nameSource = source;
}

PortNameSource& SerialThread::PortNames() {
    if (m_nameSource != nullptr) {
        return *m_nameSource;
    }
    if (!m_udevNames) {
        m_udevNames = std::make_unique<UdevPortNameSource>();
    }
    return *m_udevNames;
}

void SerialThread::Run() {
    while (WaitWhileParked() && Turn()) {
    }
    // Nobody else uses the port once the worker has left; give the device back rather than
    // leave it to the end of the process. A failing close may still report: through the
    // owner's sink that is a no-op after shut-down.
    m_port.Close();
    m_bRunning = 0;
}

// Each step returns false when the worker must leave its loop: shut-down began, or the owner's
// event loop dropped a notification (the owner is going away).
bool SerialThread::Turn() {
    if (!m_port.IsOpen() && m_bOpenRequest != 0) {
        if (!OpenStep()) {
            return false;
        }
    } else if (!ReadStep()) {
        return false;
    }
    TransmitStep();
    return CloseStep();
}

bool SerialThread::OpenStep() {
    if (m_port.Open(m_portSettings, m_portPath) != 0) {
        return Notify(WM_PORT_OPENED);
    }
    if (!Notify(WM_PORT_ERROR)) {
        return false;
    }
    // The open request is dropped before m_bRunning: once m_bRunning is 0 the owner may Start
    // again, and that Start's request must not be undone here.
    m_bOpenRequest = 0;
    m_bRunning = 0;
    return WaitWhileParked();
}

bool SerialThread::ReadStep() {
    if (!AwaitInput()) {
        return true;
    }
    const std::uint32_t room = ReadRoom();
    std::uint32_t count = 0;
    if (m_port.ReadBytes(m_rxBatch.data(), room, count) != 0) {
        if (count == 0) {
            return true;
        }
        count = ReadFollowingBytes(count, room);
        if (m_readBatch > 1) {
            m_sampling = count <= kMostBytesOfASample && (m_sampling || count == 1);
            return HandOver(count);
        }
        // Everything the owner takes is stored before the flag that lets it take it.
        m_rxCount = count;
        m_rxByte = m_rxBatch[0];
        m_bBytePending = 1;
        return Notify(WM_BYTE_RECEIVED);
    }
    if (!Notify(WM_PORT_ERROR)) {
        return false;
    }
    m_bOpenRequest = 0;
    m_bCloseRequest = 1;
    return true;
}

// How many bytes the next read may take: the read batch, less what the owner has not taken yet.
std::uint32_t SerialThread::ReadRoom() {
    if (m_readBatch == 1) {
        return 1;
    }
    std::lock_guard lock(m_handOverMutex);
    return static_cast<std::uint32_t>(m_readBatch - std::min(m_readBatch, m_handOver.size()));
}

// A pseudo-terminal hands over at most 4 KiB a read; what a fast sender has put behind that
// goes into the same notification, up to `room`. Returns the bytes now in the batch.
std::uint32_t SerialThread::ReadFollowingBytes(std::uint32_t held, std::uint32_t room) {
    while (held < room) {
        const std::uint32_t count = m_port.ReadHeldBytes(m_rxBatch.data() + held, room - held);
        if (count == 0) {
            break;
        }
        held += count;
    }
    return held;
}

// Adds the bytes just read to those the owner has yet to take, and tells it when none were
// waiting: one notification at a time is enough, the owner takes all there are.
bool SerialThread::HandOver(std::uint32_t count) {
    bool notificationOutstanding = false;
    {
        std::lock_guard lock(m_handOverMutex);
        notificationOutstanding = !m_handOver.empty();
        m_handOver.insert(m_handOver.end(), m_rxBatch.begin(),
                          m_rxBatch.begin() + static_cast<std::ptrdiff_t>(count));
        if (m_handOver.size() >= m_readBatch) {
            m_bBytePending = 1;
        }
    }
    if (notificationOutstanding) {
        return true;
    }
    if (m_bShutdown || m_pOwner == nullptr || m_invoker == nullptr) {
        return false;
    }
    SerialOwner* owner = m_pOwner;
    return m_invoker->Post([owner] { owner->OnSerialNotification(WM_BYTE_RECEIVED); });
}

// The read step's wait. With the rest of the turn idle, the worker sleeps until the port has
// something for it (when it may read) or the owner signals a change; otherwise it only looks at
// the port. True when ReadBytes will return at once, with a byte or with the failure it
// reports; a hang-up counts, and is then read once and reported, so a line that keeps
// signalling it cannot make the worker spin.
bool SerialThread::AwaitInput() {
    m_wakeUp.Arm();
    // Every flag is looked at only once armed: a change signalled from here on ends the sleep.
    const bool reading = m_bOpenRequest != 0 && m_bBytePending == 0;
    const int fd = reading ? m_port.FileDescriptor() : -1;
    if (HasNothingToDo()) {
        if (fd >= 0 && m_sampling) {
            return AwaitSample(fd);
        }
        return m_wakeUp.Sleep(fd) != 0;
    }
    m_wakeUp.Disarm();
    return fd >= 0 && PortEventsNow(fd) != 0;
}

// A line delivering byte by byte: one look at the port after a sample time (or sooner, when the
// owner wants something) instead of a wake-up per byte. A line fallen silent is watched again.
bool SerialThread::AwaitSample(int fd) {
    m_wakeUp.Sleep(-1, static_cast<int>(kSampleTime.count()));
    m_sampling = PortEventsNow(fd) != 0;
    return m_sampling;
}

// Nothing for the transmit and close steps: no request, nothing to send, the port open (with
// the port not open the close step has an answer to give).
bool SerialThread::HasNothingToDo() const {
    return !m_bShutdown && m_bCloseRequest == 0 && m_port.IsOpen() != 0 && TxQueue.Empty();
}

void SerialThread::TransmitStep() {
    // Written to a port that is not open, the byte would be lost and reported as a false error;
    // it waits for the next open instead.
    if (!m_port.IsOpen()) {
        return;
    }
    if (const auto byte = TxQueue.TakeFront()) {
        std::uint32_t written = 0;
        m_port.WriteByte(*byte, written);
    }
}

bool SerialThread::CloseStep() {
    const bool portOpen = m_port.IsOpen() != 0;
    // With the port not open and no open request there is nothing to serve: answering as for a
    // close request keeps the worker from turning idle without ever blocking.
    const bool idle = !portOpen && m_bOpenRequest == 0;
    if (m_bCloseRequest == 0 && !idle) {
        return true;
    }
    if (portOpen && m_port.Close() == 0) {
        // Reported by the port, which is no longer open: the next turn answers the request.
        return true;
    }
    if (!Notify(WM_PORT_CLOSED)) {
        return false;
    }
    m_bCloseRequest = 0;
    m_bRunning = 0;
    return true;
}

bool SerialThread::WaitWhileParked() {
    std::unique_lock lock(m_parkMutex);
    m_resumed.wait(lock, [this] { return m_bRunning != 0 || m_bShutdown; });
    return !m_bShutdown;
}

bool SerialThread::Notify(SerialNotification message) {
    if (m_bShutdown || m_pOwner == nullptr || m_invoker == nullptr) {
        return false;
    }
    SerialOwner* owner = m_pOwner;
    return m_invoker->Invoke([owner, message] { owner->OnSerialNotification(message); });
}

}  // namespace telvix::serial
