#include "TelemetryMonitor.h"

#include "display/DisplayState.h"
#include "display/StatusFlags.h"
#include "display/TelemetryDecoder.h"
#include "protocol/FrameReceiver.h"

namespace telvix {

// Wires reception to the display state: accepted frames go to the decoder, rejected ones to
// the CRC-error count.
struct TelemetryMonitor::Parts final : ReceptionSink {
    explicit Parts(DisplayOps& ops)
        : display(ops),
          flags(ops, state.Indicators()),
          decoder(ops, state, flags),
          receiver(ops, *this) {}

    void DecodeTelemetry(std::span<const std::uint8_t> storedFrame) override {
        decoder.DecodeTelemetry(storedFrame);
    }
    void CountCrcError() override { state.CountCrcError(display); }

    DisplayOps& display;
    DisplayState state;
    StatusFlags flags;
    TelemetryDecoder decoder;
    FrameReceiver receiver;
};

TelemetryMonitor::TelemetryMonitor(DisplayOps& display)
    : m_parts(std::make_unique<Parts>(display)) {}

TelemetryMonitor::~TelemetryMonitor() = default;

void TelemetryMonitor::OnByteReceived(std::uint8_t byte) {
    m_parts->receiver.OnByteReceived(byte);
}

void TelemetryMonitor::ResetDisplay() {
    m_parts->receiver.StopCollecting();
    m_parts->state.ResetDisplay(m_parts->display);
}

void TelemetryMonitor::ResetReceivePosition() {
    m_parts->receiver.ResetReceivePosition();
}

void TelemetryMonitor::OnTimer(int timerId) {
    m_parts->flags.OnTimer(timerId);
}

const IndicatorTable& TelemetryMonitor::Indicators() const {
    return m_parts->state.Indicators();
}

bool TelemetryMonitor::ModuleAsleep() const {
    return m_parts->state.Indicators()[Led::ModuleAsleep] != 0;
}

int TelemetryMonitor::CrcErrors() const {
    return m_parts->state.CrcErrors();
}

bool TelemetryMonitor::HarvestActive() const {
    return m_parts->state.HarvestActive();
}

void TelemetryMonitor::SetObserver(ReceptionObserver* observer) {
    m_parts->receiver.SetObserver(observer);
}

std::size_t TelemetryMonitor::ReceiveWriteOffset() const {
    return m_parts->receiver.WriteOffset();
}

}  // namespace telvix
