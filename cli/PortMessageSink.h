#pragma once

#include <atomic>
#include <string>

#include "serial/port/MessageSink.h"

namespace telvix::cli {

// The serial link's failure messages for a command-line user: one line on standard error that
// names the tool, the port and the reason, e.g.
//   telvix-cli monitor: /dev/ttyUSB0: Reading of serial communication has problem. (The device
//   has been disconnected)
// (without a port, for discovery, the port is left out). Nothing waits to be dismissed. Safe
// to call from any thread.
class PortMessageSink : public serial::MessageSink {
  public:
    PortMessageSink(std::string toolName, std::string portPath);

    void ShowMessage(const std::string& text) override;

    // The message as it is printed, without the line break.
    static std::string FormatLine(const std::string& toolName, const std::string& portPath,
                                  const std::string& text);
    bool Reported() const { return m_reported.load(); }

  private:
    std::string m_toolName;
    std::string m_portPath;
    std::atomic<bool> m_reported{false};
};

}  // namespace telvix::cli
