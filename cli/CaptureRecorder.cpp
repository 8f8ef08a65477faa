/*
 * Writes received bytes through a buffered C stream and keeps the first error as text. After a
 * failure further bytes are dropped, and Flush and Close report false.
 */
#include "cli/CaptureRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace telvix::cli {

CaptureRecorder::~CaptureRecorder() {
    Close();
}

bool CaptureRecorder::Open(const std::string& path, bool overwrite) {
    m_path = path;
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL), 0666);
    m_file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (m_file == nullptr) {
        // The reason is taken before the close, which could change errno. A failed fdopen leaves
        // the descriptor open, so it is closed here.
        Fail(errno);
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    return true;
}

void CaptureRecorder::Write(std::uint8_t byte) {
    if (m_file != nullptr && m_error.empty() && std::fputc(byte, m_file) == EOF) {
        Fail(errno);
    }
}

bool CaptureRecorder::Flush() {
    if (m_file != nullptr && m_error.empty() && std::fflush(m_file) != 0) {
        Fail(errno);
    }
    return m_error.empty();
}

bool CaptureRecorder::Close() {
    if (m_file == nullptr) {
        return m_error.empty();
    }
    Flush();
    if (std::fclose(m_file) != 0 && m_error.empty()) {
        Fail(errno);
    }
    // fclose gives up the stream even when it fails, so it must not be used again.
    m_file = nullptr;
    return m_error.empty();
}

void CaptureRecorder::Fail(int error) {
    if (m_error.empty()) {
        m_error = std::strerror(error);
    }
}

}  // namespace telvix::cli
