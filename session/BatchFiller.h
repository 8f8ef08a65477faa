#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

#include "session/EventBatch.h"

namespace telvix::session {

// Gathers what comes between two commits into an EventBatch, choosing the key frames as it
// goes: the frames whose whole state the file keeps, so that a replay can start at one without
// decoding from the start. A key frame must be the last event of its time (its state is then
// the state after every chunk of that time), which is known once the next event comes or the
// batch is finished: the state of the latest frame is held until then. One is kept at least
// every kKeyPeriod, and every kKeyFrames frames under a flood, so a seek decodes little.
class BatchFiller {
  public:
    static constexpr std::chrono::seconds kKeyPeriod{1};
    static constexpr int kKeyFrames = 4096;

    void AddChunk(Chunk chunk) { m_batch.AddChunk(std::move(chunk)); }
    void AddFrame(std::chrono::nanoseconds mono, const core::FrameEvent& event);
    void AddEvent(std::chrono::nanoseconds mono, std::chrono::nanoseconds wall,
                  std::string_view kind, std::string_view json);

    bool Empty() const { return m_batch.Empty(); }
    std::size_t Bytes() const { return m_batch.Bytes(); }

    // The batch, finished: its last frame ends its time (all of a chunk's events are added
    // before the next commit).
    const EventBatch& Finish();
    // Finishes the batch and hands it out; `next`, emptied and with room for as much, is
    // filled from now on.
    EventBatch Take(EventBatch next);
    // Empties the batch (after Finish) and keeps its storage.
    void Clear() { m_batch.Clear(); }

  private:
    // The frame held tells whether it ended its time.
    void SettleHeldFrame(bool endedItsTime);
    bool KeyFrameDue(std::chrono::nanoseconds mono) const;

    EventBatch m_batch;
    // The latest frame while it is not known whether it ends its time: its index in the batch.
    std::optional<std::size_t> m_held;
    std::chrono::nanoseconds m_heldMono{};
    core::TelemetrySnapshot m_heldState{};
    bool m_anyKeyFrame = false;
    std::chrono::nanoseconds m_lastKeyFrame{};
    int m_framesSinceKeyFrame = 0;
};

}  // namespace telvix::session
