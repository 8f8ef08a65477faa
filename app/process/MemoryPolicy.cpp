#include "app/process/MemoryPolicy.h"

#include <malloc.h>

namespace telvix::app {

namespace {
// The allocator's own starting value; fixing it stops the growth.
constexpr int kLargeBufferBytes = 128 * 1024;
}  // namespace

void ReturnLargeBuffersAtOnce() {
    mallopt(M_MMAP_THRESHOLD, kLargeBufferBytes);
}

}  // namespace telvix::app
