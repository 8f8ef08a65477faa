#include "sim/SessionFeed.h"

#include "session/SessionReader.h"

namespace telvix::sim {

bool IsSessionFile(const std::string& path) {
    return session::LooksLikeSqliteFile(path);
}

std::optional<std::vector<TimedBytes>> ReadSessionReplay(const std::string& path,
                                                         std::string& error) {
    session::SessionReader reader;
    std::vector<TimedBytes> chunks;
    const bool read =
        reader.Open(path) && reader.ForEachChunk({}, [&chunks](const session::Chunk& chunk) {
            if (chunk.direction == session::Direction::Received) {
                chunks.push_back({chunk.mono, std::string(chunk.bytes.begin(), chunk.bytes.end())});
            }
            return true;
        });
    if (!read) {
        error = reader.Error();
        return std::nullopt;
    }
    return chunks;
}

}  // namespace telvix::sim
