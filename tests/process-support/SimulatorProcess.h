#pragma once

#include <signal.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tests/process-support/ChildProcess.h"

namespace telvix::test {

// The simulator program with the given options, serving its pseudo-terminal until destroyed;
// Device() is the path it printed (empty when it printed none in time).
class SimulatorProcess {
  public:
    static constexpr std::chrono::seconds kPatience{30};  // only ever reached when it hangs

    SimulatorProcess(const std::string& program, std::vector<std::string> options)
        : m_process(WithProgram(program, std::move(options))) {
        m_device = m_process.ReadLine(kPatience).value_or("");
    }

    const std::string& Device() const { return m_device; }
    void Kill() {
        m_process.Signal(SIGKILL);
        m_process.WaitForExit(kPatience);
    }

  private:
    static std::vector<std::string> WithProgram(const std::string& program,
                                                std::vector<std::string> options) {
        options.insert(options.begin(), program);
        return options;
    }

    ChildProcess m_process;
    std::string m_device;
};

}  // namespace telvix::test
