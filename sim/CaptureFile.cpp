/*
 * Opens a capture and hands it out in pieces whose ends the FrameEndSplitter chooses, not the
 * block reads. Next feeds the splitter byte by byte from one fixed block, refills that when it is
 * used up, and at the end gives what the splitter still holds before it returns nothing. The
 * stream owns the descriptor from its construction on.
 */
#include "sim/CaptureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "sim/FrameEndSplitter.h"

namespace telvix::sim {

namespace {

// Read from the file at a time: all of the capture that is ever held.
constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

class CaptureStream : public ReplaySource {
  public:
    CaptureStream(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    ~CaptureStream() override { close(m_fd); }
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    std::optional<TimedBytes> Next() override {
        for (;;) {
            while (m_next < m_filled) {
                // The position moves on before the return, so the next call goes on with the byte
                // after this piece. The splitter keeps its bytes across refills, so a piece may
                // span two blocks.
                if (std::optional<std::string> piece = m_splitter.Add(m_block[m_next++])) {
                    return TimedBytes{{}, std::move(*piece)};
                }
            }
            if (m_ended || !ReadBlock()) {
                // Set on a failure as well as at the end, so the file is not read again; the bytes
                // gathered before either are still delivered.
                m_ended = true;
                std::string rest = m_splitter.TakeRest();
                return rest.empty() ? std::nullopt : std::optional(TimedBytes{{}, rest});
            }
        }
    }
    bool Timed() const override { return false; }
    std::string Error() const override { return m_error; }

  private:
    // False at the end of the file or on a failure.
    bool ReadBlock() {
        ssize_t count = 0;
        // A signal can interrupt a read before any byte has come; that is no failure, and the read
        // is repeated.
        do {
            count = read(m_fd, m_block.data(), m_block.size());
        } while (count < 0 && errno == EINTR);
        // The end of the file leaves m_error empty, which is how a caller tells it from a failure.
        if (count < 0) {
            m_error = "cannot read " + m_path + ": " + std::strerror(errno);
        }
        m_next = 0;
        m_filled = count > 0 ? static_cast<std::size_t>(count) : 0;
        return count > 0;
    }

    int m_fd;
    std::string m_path;
    std::array<char, kBlockBytes> m_block{};
    std::size_t m_next = 0;
    std::size_t m_filled = 0;
    bool m_ended = false;
    FrameEndSplitter m_splitter;
    std::string m_error;
};

}  // namespace

std::unique_ptr<ReplaySource> OpenCaptureFile(const std::string& path, ReplayRefusal& refusal) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        refusal.reason = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // A directory opens like a file and reads as nothing: a replay that would send nothing.
    struct stat status {};
    // Asked of the open descriptor, not the path, so the answer is about the very file that will
    // be read.
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(fd);
        refusal.reason = "cannot read " + path + ": is a directory";
        return nullptr;
    }
    return std::make_unique<CaptureStream>(fd, path);
}

}  // namespace telvix::sim
