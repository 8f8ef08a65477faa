#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <vector>

namespace telvix::cli {

// A stream buffer that writes to a file descriptor in blocks: what is put goes out when the
// block is full or on a flush, one system call for many lines. The standard file buffer writes
// any piece of a kilobyte or more at once, so a stream of 2 KB lines cost a call per line.
// A failed write leaves its reason in errno and fails the stream, as the standard one does.
class BlockOutputBuffer : public std::streambuf {
  public:
    explicit BlockOutputBuffer(int fd, std::size_t blockSize = std::size_t{64} * 1024);
    ~BlockOutputBuffer() override;
    BlockOutputBuffer(const BlockOutputBuffer&) = delete;
    BlockOutputBuffer& operator=(const BlockOutputBuffer&) = delete;

  protected:
    int_type overflow(int_type ch) override;
    int sync() override;

  private:
    bool WriteOut();

    int m_fd;
    std::vector<char> m_block;
};

// Gives `stream` a BlockOutputBuffer on `fd` for as long as this lives; what is held is written
// out and the stream's own buffer put back at the end.
class BlockOutput {
  public:
    BlockOutput(std::ostream& stream, int fd);
    ~BlockOutput();
    BlockOutput(const BlockOutput&) = delete;
    BlockOutput& operator=(const BlockOutput&) = delete;

  private:
    std::ostream& m_stream;
    BlockOutputBuffer m_buffer;
    std::streambuf* m_previous;
};

}  // namespace telvix::cli
