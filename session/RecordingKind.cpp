/*
 * Classifies a recording by file type and leading content; a path that cannot be examined counts
 * as a raw capture.
 */
#include "session/RecordingKind.h"

#include <filesystem>

#include "session/SessionReader.h"

namespace telvix::session {

RecordingKind KindOfRecording(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored) && LooksLikeSqliteFile(path)
               ? RecordingKind::Session
               : RecordingKind::RawCapture;
}

}  // namespace telvix::session
