#pragma once

#include <atomic>

namespace telvix::serial {

// Lets the worker sleep on the port and on the owner's requests at once: an event descriptor
// that turns readable when the owner changes what the worker has to do. An idle worker then
// sleeps until a byte arrives, the line hangs up or the owner wants something, and never wakes
// otherwise.
//
// A signal costs a system call only while the worker sleeps or is about to: everywhere else it
// is one atomic exchange, so the per-byte hand-over stays cheap.
//
// The worker, in this order: Arm(), look at the shared state, then Disarm() when it found work
// or Sleep() when it did not. The owner, in this order: change the shared state, Signal().
// Either the worker's look sees the change or the Sleep ends at once; at worst a late signal
// makes one sleep return early.
class WorkerWakeUp {
  public:
    WorkerWakeUp();
    ~WorkerWakeUp();
    WorkerWakeUp(const WorkerWakeUp&) = delete;
    WorkerWakeUp& operator=(const WorkerWakeUp&) = delete;

    // False when the system gave no event descriptor (the worker cannot sleep without it).
    bool IsValid() const;

    // Any thread, after the change it announces.
    void Signal();

    // Worker only.
    void Arm();
    void Disarm();
    // Sleeps until a Signal or until `fd` (-1: none) has input, a hang-up or an error, or at
    // most `timeoutMs` milliseconds (-1: no limit). Returns the poll events of `fd`; 0 when the
    // sleep ended for another reason.
    short Sleep(int fd, int timeoutMs = -1);

  private:
    void Drain();

    int m_eventFd = -1;
    std::atomic<bool> m_armed{false};
};

}  // namespace telvix::serial
