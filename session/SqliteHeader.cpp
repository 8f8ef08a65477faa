/*
 * Recognises a SQLite 3 file and reads a few header fields from its first bytes, without the
 * SQLite library. Each function opens the file afresh and keeps nothing, and a file too short for
 * its read counts as no database.
 */
#include "session/SqliteHeader.h"

#include <array>
#include <cstring>
#include <fstream>

namespace telvix::session {

namespace {

constexpr std::size_t kHeaderSize = 100;
constexpr char kMagic[] = "SQLite format 3";  // and its NUL: 16 bytes
// Offsets of the header's fields (https://www.sqlite.org/fileformat.html).
constexpr std::size_t kWriteVersion = 18;
constexpr std::size_t kReadVersion = 19;
constexpr std::size_t kPageCount = 28;
constexpr std::size_t kApplicationIdOffset = 68;
constexpr std::uint8_t kWalVersion = 2;

std::uint32_t BigEndian32(const std::array<char, kHeaderSize>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The cast keeps a byte of 0x80 or more from being sign-extended over the higher bits.
        // Bytes 00 00 01 02 give 258.
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

}  // namespace

bool LooksLikeSqliteFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, sizeof kMagic> start{};
    // A short read fails the stream, and the comparison is then skipped.
    return file.read(start.data(), start.size()) &&
           std::memcmp(start.data(), kMagic, sizeof kMagic) == 0;
}

std::optional<SqliteHeader> ReadSqliteHeader(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, kHeaderSize> bytes{};
    if (!file.read(bytes.data(), bytes.size()) ||
        std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        return std::nullopt;
    }
    SqliteHeader header;
    // Either version field is enough: a file whose read and write versions differ still counts as
    // write-ahead-log.
    header.writeAheadLog = static_cast<std::uint8_t>(bytes[kWriteVersion]) == kWalVersion ||
                           static_cast<std::uint8_t>(bytes[kReadVersion]) == kWalVersion;
    header.pages = BigEndian32(bytes, kPageCount);
    header.applicationId = BigEndian32(bytes, kApplicationIdOffset);
    return header;
}

}  // namespace telvix::session
