#include "cli/CaptureRecorder.h"

#include <cerrno>
#include <cstring>

namespace telvix::cli {

CaptureRecorder::~CaptureRecorder() {
    Close();
}

bool CaptureRecorder::Open(const std::string& path) {
    m_path = path;
    m_file = std::fopen(path.c_str(), "wb");
    if (m_file == nullptr) {
        Fail(errno);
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
    m_file = nullptr;
    return m_error.empty();
}

void CaptureRecorder::Fail(int error) {
    if (m_error.empty()) {
        m_error = std::strerror(error);
    }
}

}  // namespace telvix::cli
