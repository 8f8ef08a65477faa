#pragma once

#include <string>

#include "core/protocol/LinkQueue.h"
#include "serial/link/TransmitQueue.h"

namespace telvix::app {

// A link that some port list entries stand for instead of a serial device, such as a vehicle
// watched through a broker. Start/Stop on such an entry goes to it, and while it runs the
// command buttons write to its queue; the received bytes it hands to the dialog's reception.
class EntryLink {
  public:
    virtual ~EntryLink() = default;

    virtual bool Serves(const std::string& entry) const = 0;
    virtual bool Running() const = 0;
    // The entry it runs for; empty while it does not run.
    virtual std::string RunningEntry() const = 0;
    virtual void Start(const std::string& entry) = 0;
    virtual void Stop() = 0;
    virtual core::LinkQueue& Commands() = 0;
};

// The command buttons' queue: the serial link's, or the entry link's while that one runs.
class CommandRoute : public serial::TransmitQueue {
  public:
    explicit CommandRoute(serial::TransmitQueue& serial) : m_serial(serial) {}

    void SetEntryLink(EntryLink* link) { m_entry = link; }
    bool EntryRunning() const { return m_entry != nullptr && m_entry->Running(); }

    bool IsRunning() const override {
        return EntryRunning() ? m_entry->Commands().IsRunning() : m_serial.IsRunning();
    }
    void QueueByte(std::uint8_t byte) override {
        EntryRunning() ? m_entry->Commands().QueueByte(byte) : m_serial.QueueByte(byte);
    }
    // A remote vehicle's commands leave at once.
    bool Drained() const override { return EntryRunning() || m_serial.Drained(); }

  private:
    serial::TransmitQueue& m_serial;
    EntryLink* m_entry = nullptr;
};

}  // namespace telvix::app
