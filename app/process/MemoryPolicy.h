#pragma once

namespace telvix::app {

// Call once at start-up, before any window exists. A window left open for days at a high
// frame rate builds its log text in buffers of a megabyte or so that live only for one screen
// refresh; the allocator's default grows its threshold for returning such buffers to the
// system, after which the freed megabytes stay in the heap and the resident size swings by
// ten megabytes or more. A fixed threshold hands them back the moment they are freed.
void ReturnLargeBuffersAtOnce();

}  // namespace telvix::app
