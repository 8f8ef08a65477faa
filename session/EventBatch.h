#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/TelemetryEvents.h"
#include "session/SessionFormat.h"

namespace telvix::session {

// What one commit period brought: the chunks, and the events in the order they came, a
// frame's text kept as it is (its line is made when the batch is written) and, for a key
// frame, its state. The texts share one buffer, and Clear keeps every buffer's storage, so
// that a batch used again takes in a flood of frames without allocating per frame.
class EventBatch {
  public:
    struct Event {
        std::chrono::nanoseconds mono{};
        std::chrono::nanoseconds wall{};
        bool frame = false;
        // A frame's text, or another event's kind and JSON line, in the shared buffer.
        std::size_t textBegin = 0;
        std::size_t textSize = 0;
        std::size_t kindBegin = 0;
        std::size_t kindSize = 0;
        // A key frame's state in the batch's states; kNoState for any other event.
        std::size_t state = kNoState;
    };
    static constexpr std::size_t kNoState = static_cast<std::size_t>(-1);

    void AddChunk(Chunk chunk);
    // A frame's time and text; its state is kept only by KeepState.
    void AddFrame(std::chrono::nanoseconds mono, const core::FrameEvent& event);
    void AddEvent(std::chrono::nanoseconds mono, std::chrono::nanoseconds wall,
                  std::string_view kind, std::string_view json);
    // Makes the frame that is event `index` a key frame with this state.
    void KeepState(std::size_t index, const core::TelemetrySnapshot& state);
    // Empties the batch and keeps its storage.
    void Clear();
    // Makes room for as much as `other` holds, so that a new batch filled at the same pace does
    // not grow (and copy) its storage step by step.
    void ReserveFor(const EventBatch& other);

    bool Empty() const { return m_chunks.empty() && m_events.empty(); }
    // About what the batch holds in memory.
    std::size_t Bytes() const { return m_bytes; }

    const std::vector<Chunk>& Chunks() const { return m_chunks; }
    const std::vector<Event>& Events() const { return m_events; }
    // A frame's text, or another event's JSON line.
    std::string_view Text(const Event& event) const {
        return std::string_view(m_texts).substr(event.textBegin, event.textSize);
    }
    std::string_view Kind(const Event& event) const;
    // A key frame's state; null for any other event.
    const core::TelemetrySnapshot* State(const Event& event) const {
        return event.state == kNoState ? nullptr : &m_states[event.state];
    }

  private:
    std::size_t Append(std::string_view text);

    std::vector<Chunk> m_chunks;
    std::vector<Event> m_events;
    std::vector<core::TelemetrySnapshot> m_states;
    std::string m_texts;
    std::size_t m_bytes = 0;
};

}  // namespace telvix::session
