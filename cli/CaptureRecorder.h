#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace telvix::cli {

// Writes the bytes received from the port, unchanged, to a capture file that `decode` reads.
// Write errors are kept until asked for, so a full disk ends the recording with a message
// instead of a file that silently stops.
class CaptureRecorder {
  public:
    CaptureRecorder() = default;
    ~CaptureRecorder();
    CaptureRecorder(const CaptureRecorder&) = delete;
    CaptureRecorder& operator=(const CaptureRecorder&) = delete;

    // Creates the file, exclusively: one that is there is refused (EEXIST), unless
    // `overwrite`, which empties it. False with errno's reason in Error() when it cannot.
    bool Open(const std::string& path, bool overwrite);
    bool IsOpen() const { return m_file != nullptr; }

    void Write(std::uint8_t byte);
    // Hands what was written to the system. False once a write has failed.
    bool Flush();
    // Flushes and closes; false when anything failed. Does nothing when not open.
    bool Close();

    const std::string& Path() const { return m_path; }
    // The reason of the first failure, empty while there was none.
    const std::string& Error() const { return m_error; }

  private:
    void Fail(int error);

    std::FILE* m_file = nullptr;
    std::string m_path;
    std::string m_error;
};

}  // namespace telvix::cli
