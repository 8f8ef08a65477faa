/*
 * Collects chunks and events in memory until the batch is cleared for reuse. All event text goes
 * into one string, and an event holds offsets into it, since pointers would break when the string
 * grows. Each add also raises m_bytes by the size of what it stored, struct and content.
 */
#include "session/EventBatch.h"

#include <utility>

namespace telvix::session {

// The size is read before the move, which may leave chunk.bytes empty.
void EventBatch::AddChunk(Chunk chunk) {
    m_bytes += sizeof(Chunk) + chunk.bytes.size();
    m_chunks.push_back(std::move(chunk));
}

void EventBatch::AddFrame(std::chrono::nanoseconds mono, const core::FrameEvent& event) {
    Event& added = m_events.emplace_back();
    added.mono = mono;
    added.wall = event.time;
    added.frame = true;
    added.textSize = event.text.size();
    added.textBegin = Append(event.text);
    m_bytes += sizeof(Event) + event.text.size();
}

void EventBatch::AddEvent(std::chrono::nanoseconds mono, std::chrono::nanoseconds wall,
                          std::string_view kind, std::string_view json) {
    Event& added = m_events.emplace_back();
    added.mono = mono;
    added.wall = wall;
    added.kindSize = kind.size();
    added.kindBegin = Append(kind);
    added.textSize = json.size();
    added.textBegin = Append(json);
    m_bytes += sizeof(Event) + kind.size() + json.size();
}

// The index must be that of an event already added. The state's position is taken before the push,
// so the first state kept gets 0.
void EventBatch::KeepState(std::size_t index, const core::TelemetrySnapshot& state) {
    m_events[index].state = m_states.size();
    m_states.push_back(state);
    m_bytes += sizeof(core::TelemetrySnapshot);
}

std::string_view EventBatch::Kind(const Event& event) const {
    if (event.frame) {
        return "frame";
    }
    return std::string_view(m_texts).substr(event.kindBegin, event.kindSize);
}

// Returns where the text starts: with 10 bytes already held, the new text begins at 10.
std::size_t EventBatch::Append(std::string_view text) {
    const std::size_t begin = m_texts.size();
    m_texts.append(text);
    return begin;
}

void EventBatch::ReserveFor(const EventBatch& other) {
    m_chunks.reserve(other.m_chunks.size());
    m_events.reserve(other.m_events.size());
    m_states.reserve(other.m_states.size());
    m_texts.reserve(other.m_texts.size());
}

void EventBatch::Clear() {
    m_chunks.clear();
    m_events.clear();
    m_states.clear();
    m_texts.clear();
    m_bytes = 0;
}

}  // namespace telvix::session
