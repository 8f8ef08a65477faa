#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace telvix::bench {

// Whether a session file's events table is filled, as the monitor fills it while recording, or
// left empty, as by a tool that only keeps the chunks.
enum class Events { Recorded, None };

// A session of `frames` frames of the simulator's stream, in chunks of `chunkSize` bytes 1 ms
// apart, in the temporary folder. Removed at exit.
class SessionFile {
  public:
    SessionFile(const std::string& name, std::size_t frames, std::size_t chunkSize,
                Events events = Events::None);
    ~SessionFile();
    SessionFile(const SessionFile&) = delete;
    SessionFile& operator=(const SessionFile&) = delete;

    const std::string& Path() const { return m_path; }
    std::size_t Bytes() const { return m_bytes; }
    std::chrono::nanoseconds Duration() const { return m_duration; }

  private:
    std::string m_path;
    std::size_t m_bytes = 0;
    std::chrono::nanoseconds m_duration{};
};

}  // namespace telvix::bench
