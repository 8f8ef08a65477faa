/*
 * Passes received bytes, timer ticks and resets on to one pipeline, which turns them into display
 * changes and events. A byte goes to the receiver, which reports back through the pipeline's
 * ReceptionSink overrides. Where a listener is set, the event it gets carries a snapshot taken
 * after the display state has changed. The decoder, the flags and the receiver all work on the one
 * display, and decoder and flags share the one state.
 */
#include "core/TelemetryMonitor.h"

#include "core/display/DisplayState.h"
#include "core/display/StatusFlags.h"
#include "core/display/TelemetryDecoder.h"
#include "core/protocol/FrameReceiver.h"

namespace telvix::core {

// Reception feeding the display state: accepted frames go to the decoder, rejected ones to the
// CRC-error count, Read Program replies to the read-back field; each completed event then goes
// to the listener, if there is one.
class TelemetryMonitor::Pipeline final : public ReceptionSink {
  public:
    // Members are built in the order they are declared, whatever the order here: flags refers into
    // state, and decoder refers to state and flags, so moving those declarations would hand out
    // references to objects not yet built.
    explicit Pipeline(DisplayOps& ops)
        : display(ops),
          flags(ops, state.Indicators()),
          decoder(ops, state, flags),
          receiver(ops, *this) {}

    void DecodeTelemetry(std::span<const std::uint8_t> storedFrame) override {
        decoder.DecodeTelemetry(storedFrame);
    }

    void FrameAccepted(std::string_view frameText) override {
        if (listener != nullptr) {
            // The clock needs no test of its own, since SetListener and ClearListener change both
            // pointers together. Braces evaluate from left to right, so the time is read before
            // the snapshot is filled.
            listener->OnFrame({clock->Now(), frameText, TakeSnapshot()});
        }
    }

    void CountCrcError() override {
        state.CountCrcError(display);
        if (listener != nullptr) {
            listener->OnCrcError({clock->Now(), state.CrcErrors(), TakeSnapshot()});
        }
    }

    void ReplyReceived(const CommandReply& reply) override {
        // The read-back is shown before the event is built, so the snapshot already holds the new
        // digits. Other replies leave the display state alone but still reach the listener.
        if (reply.IsReadProgram()) {
            state.ShowProgramReadback(display, ProgramReadbackText(reply));
        }
        if (listener != nullptr) {
            listener->OnReply({clock->Now(), reply, TakeSnapshot()});
        }
    }

    // Returns the one shared snapshot, whose contents the next event overwrites.
    const TelemetrySnapshot& TakeSnapshot() {
        state.CopyTo(snapshot);
        return snapshot;
    }

    DisplayOps& display;
    DisplayState state;
    StatusFlags flags;
    TelemetryDecoder decoder;
    FrameReceiver receiver;
    TelemetryListener* listener = nullptr;
    MonotonicClock* clock = nullptr;
    // Refilled for each event while a listener wants events, rather than built anew.
    TelemetrySnapshot snapshot;
};

TelemetryMonitor::TelemetryMonitor(DisplayOps& display)
    : m_pipeline(std::make_unique<Pipeline>(display)) {}

// Defined here because unique_ptr can delete a Pipeline only where that class is complete.
TelemetryMonitor::~TelemetryMonitor() = default;

void TelemetryMonitor::OnByteReceived(std::uint8_t byte) {
    m_pipeline->receiver.OnByteReceived(byte);
}

// No listener is told of a reset; it sees the cleared state only in the snapshot of a later event.
void TelemetryMonitor::ResetDisplay() {
    m_pipeline->receiver.StopCollecting();
    m_pipeline->state.ResetDisplay(m_pipeline->display);
}

void TelemetryMonitor::ResetReceivePosition() {
    m_pipeline->receiver.ResetReceivePosition();
}

// Counting goes on from the restored state: after restoring 7 CRC errors, the next rejected frame
// shows 8.
void TelemetryMonitor::RestoreState(const TelemetrySnapshot& state) {
    m_pipeline->state.Restore(m_pipeline->display, state);
}

void TelemetryMonitor::OnTimer(int timerId) {
    m_pipeline->flags.OnTimer(timerId);
}

const IndicatorTable& TelemetryMonitor::Indicators() const {
    return m_pipeline->state.Indicators();
}

bool TelemetryMonitor::ModuleAsleep() const {
    return m_pipeline->state.Indicators()[Led::ModuleAsleep] != 0;
}

int TelemetryMonitor::CrcErrors() const {
    return m_pipeline->state.CrcErrors();
}

bool TelemetryMonitor::HarvestActive() const {
    return m_pipeline->state.HarvestActive();
}

// Fills a snapshot of its own rather than the pipeline's, so later events do not change what the
// caller holds.
TelemetrySnapshot TelemetryMonitor::Snapshot() const {
    TelemetrySnapshot snapshot;
    m_pipeline->state.CopyTo(snapshot);
    return snapshot;
}

void TelemetryMonitor::SetListener(TelemetryListener& listener, MonotonicClock& clock) {
    m_pipeline->listener = &listener;
    m_pipeline->clock = &clock;
}

void TelemetryMonitor::ClearListener() {
    m_pipeline->listener = nullptr;
    m_pipeline->clock = nullptr;
}

std::size_t TelemetryMonitor::ReceiveWriteOffset() const {
    return m_pipeline->receiver.WriteOffset();
}

}  // namespace telvix::core
