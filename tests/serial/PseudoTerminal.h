#pragma once

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace telvix::test {

// A pseudo-terminal standing in for a serial port with a module on its far end: the code under
// test opens the slave by its path, the test plays the module on the master side. The test
// keeps its own slave descriptor open, like a cable that stays plugged in between connections.
class PseudoTerminal {
  public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& SlavePath() const { return m_slavePath; }
    int SlaveFd() const { return m_slave; }

    // Bytes from the module to the port.
    void WriteToPort(const std::vector<std::uint8_t>& bytes);
    // Bytes the port sent: until `count` have come or `timeout` ran out.
    std::vector<std::uint8_t> ReadFromPort(std::size_t count, std::chrono::milliseconds timeout);
    // Whatever the port has sent so far, without waiting.
    std::vector<std::uint8_t> DrainFromPort();
    // Number of bytes waiting in the port's input queue.
    int PendingInput() const;
    // The module goes away: the port sees a hang-up.
    void CloseMaster();

    termios SlaveSettings() const;
    void SetSlaveSettings(const termios& settings);

  private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

std::vector<std::uint8_t> EveryByteValue();

}  // namespace telvix::test
