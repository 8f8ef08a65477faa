#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "SessionFormat.h"

namespace telvix::session::test {

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "telvix-session-XXXXXX").string();
        m_path = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string File(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

// A received chunk `index` of a synthetic session: 10 ms apart, its bytes telling its index.
inline Chunk NumberedChunk(int index, std::size_t size = 8) {
    using std::chrono::milliseconds;
    Chunk chunk;
    chunk.mono = milliseconds(10 * index);
    chunk.wall = milliseconds(1'797'000'000'000LL + 10 * index);
    chunk.direction = index % 7 == 3 ? Direction::Sent : Direction::Received;
    chunk.bytes.assign(size, static_cast<std::uint8_t>(index));
    chunk.bytes[0] = static_cast<std::uint8_t>(index >> 8);
    return chunk;
}

}  // namespace telvix::session::test
