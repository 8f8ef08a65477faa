#pragma once

#include <string>

namespace telvix::session {

// What making a session file does with a file that is already at its path.
enum class ExistingFile {
    // It stays as it is, byte for byte; the making fails (EEXIST).
    Refuse,
    // It goes first, with its companions; a folder never does (EISDIR).
    Replace,
};

// Makes an empty file at `path` for a new session. The file is made exclusively (O_EXCL): a
// file that is there, or one that appears after Replace removed the old one, is never opened,
// so nothing of another program's is written over. Companions of no file that SQLite would
// find beside the new one (a write-ahead log, a rollback journal) go. Returns 0, or the
// system's error number.
int MakeSessionFile(const std::string& path, ExistingFile existing);

}  // namespace telvix::session
