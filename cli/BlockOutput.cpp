#include "cli/BlockOutput.h"

#include <unistd.h>

#include <cerrno>

namespace telvix::cli {

BlockOutputBuffer::BlockOutputBuffer(int fd, std::size_t blockSize) : m_fd(fd), m_block(blockSize) {
    setp(m_block.data(), m_block.data() + m_block.size());
}

BlockOutputBuffer::~BlockOutputBuffer() {
    WriteOut();
}

BlockOutputBuffer::int_type BlockOutputBuffer::overflow(int_type ch) {
    if (!WriteOut()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

int BlockOutputBuffer::sync() {
    return WriteOut() ? 0 : -1;
}

// Everything held, in as many writes as the descriptor takes; the block is empty afterwards
// either way, since what could not be written is lost and reported.
bool BlockOutputBuffer::WriteOut() {
    const char* next = pbase();
    const char* const end = pptr();
    bool written = true;
    while (next < end) {
        const ssize_t count = ::write(m_fd, next, static_cast<std::size_t>(end - next));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            written = false;
            break;
        }
        next += count;
    }
    setp(m_block.data(), m_block.data() + m_block.size());
    return written;
}

// What the stream's own buffer holds goes first, so the order of the output stays.
BlockOutput::BlockOutput(std::ostream& stream, int fd)
    : m_stream(stream), m_buffer(fd), m_previous(stream.flush().rdbuf(&m_buffer)) {}

BlockOutput::~BlockOutput() {
    m_stream.flush();
    m_stream.rdbuf(m_previous);
}

}  // namespace telvix::cli
