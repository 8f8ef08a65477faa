/*
 * Appends frames and events to a batch and settles each frame's key-frame choice one step late,
 * when the next frame or event arrives or the batch is finished. The spacing state outlives the
 * batch, so the key period runs across commits.
 */
#include "session/BatchFiller.h"

#include <utility>

namespace telvix::session {

void BatchFiller::AddFrame(std::chrono::nanoseconds mono, const core::FrameEvent& event) {
    if (m_held) {
        SettleHeldFrame(m_heldMono != mono);
    }
    // The index this frame gets below, so it is taken before the append.
    m_held = m_batch.Events().size();
    m_heldMono = mono;
    m_heldState = event.state;
    ++m_framesSinceKeyFrame;
    m_batch.AddFrame(mono, event);
}

void BatchFiller::AddEvent(std::chrono::nanoseconds mono, std::chrono::nanoseconds wall,
                           std::string_view kind, std::string_view json) {
    if (m_held) {
        SettleHeldFrame(m_heldMono != mono);
    }
    m_batch.AddEvent(mono, wall, kind, json);
}

const EventBatch& BatchFiller::Finish() {
    if (m_held) {
        SettleHeldFrame(true);
    }
    return m_batch;
}

EventBatch BatchFiller::Take(EventBatch next) {
    Finish();
    next.Clear();
    next.ReserveFor(m_batch);
    return std::exchange(m_batch, std::move(next));
}

void BatchFiller::SettleHeldFrame(bool endedItsTime) {
    // A frame followed by more at the same time loses its candidacy but stays in the count.
    if (endedItsTime && KeyFrameDue(m_heldMono)) {
        m_batch.KeepState(*m_held, m_heldState);
        m_anyKeyFrame = true;
        m_lastKeyFrame = m_heldMono;
        m_framesSinceKeyFrame = 0;
    }
    m_held.reset();
}

bool BatchFiller::KeyFrameDue(std::chrono::nanoseconds mono) const {
    // With a key frame at 5 s, 5.9 s is too early and 6 s is due.
    return !m_anyKeyFrame || mono - m_lastKeyFrame >= kKeyPeriod ||
           m_framesSinceKeyFrame >= kKeyFrames;
}

}  // namespace telvix::session
