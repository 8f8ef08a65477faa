#pragma once

#include <string>

namespace telvix::session {

// What a recording file holds, as every program tells it.
enum class RecordingKind { Session, RawCapture };

// Tells a recording by its content, whatever its name (s.db, drive.bin): a file that starts as
// every SQLite database does is a session (a reader refuses another program's database by
// name), anything else a raw capture. Only a regular file is looked into: looking into a FIFO
// or a device would take its first bytes away from the capture.
RecordingKind KindOfRecording(const std::string& path);

}  // namespace telvix::session
