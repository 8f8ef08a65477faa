#include "core/display/TelemetryDecoder.h"

#include <string_view>

#include "core/display/FieldShape.h"
#include "core/display/HarvestGroup.h"

namespace telvix::core {

namespace {

constexpr std::uint8_t kFieldSeparator = ' ';

// The value as it stands after the given index: up to length bytes, ending early at a NUL (the
// field text is a zero-terminated string) or at the end of the stored frame. A short field thus
// shows the blank that ends it and the bytes after it.
std::string_view ShownValue(std::span<const std::uint8_t> frame, std::size_t valueStart,
                            std::size_t length) {
    const std::size_t first = valueStart + 1;
    std::size_t count = 0;
    while (count < length && first + count < frame.size() && frame[first + count] != 0) {
        ++count;
    }
    if (count == 0) {
        return {};
    }
    return {reinterpret_cast<const char*>(frame.data() + first), count};
}

}  // namespace

TelemetryDecoder::TelemetryDecoder(DisplayOps& display, DisplayState& state, StatusFlags& flags)
    : m_display(display), m_state(state), m_flags(flags) {}

void TelemetryDecoder::DecodeTelemetry(std::span<const std::uint8_t> frame) {
    std::size_t fieldStart = 0;
    for (std::size_t i = 1; i < frame.size(); ++i) {
        if (frame[i] == kFieldSeparator) {
            HandleField(frame, fieldStart, i);
            fieldStart = i + 1;
        }
    }
}

void TelemetryDecoder::HandleField(std::span<const std::uint8_t> frame, std::size_t start,
                                   std::size_t end) {
    if (start >= end) {
        return;  // two blanks in a row: an empty field
    }
    const auto letter = static_cast<char>(frame[start]);
    const std::span<const std::uint8_t> fromLetter = frame.subspan(start);
    switch (letter) {
        case 'S':
            m_flags.ApplyStatusField(fromLetter);
            return;
        case 'P':
            m_flags.ApplyLampField(fromLetter);
            return;
        case 'W':
            HandleHarvesterField(frame, start, end);
            return;
        default:
            break;
    }
    if (const NumericLayout* layout = FindLayout(kNumericLayouts, letter)) {
        ShowNumeric(frame, start, end, *layout);
    }
}

// The second letter (position 1) selects the handling; a field "W" alone has the blank there.
void TelemetryDecoder::HandleHarvesterField(std::span<const std::uint8_t> frame, std::size_t start,
                                            std::size_t end) {
    const std::size_t second = start + 1;
    const auto kind = static_cast<char>(frame[second]);
    if (kind == 'A') {
        m_flags.ApplyHarvesterLampField(frame.subspan(start));
        return;
    }
    const NumericLayout* layout = FindLayout(kHarvesterLayouts, kind);
    if (layout == nullptr) {
        return;
    }
    if (!m_state.HarvestActive()) {
        m_state.RequestHarvestActivation();
    }
    ShowNumeric(frame, second, end, *layout);
    // Activation empties the fields again, the one just shown included.
    if (m_state.TakeHarvestActivationRequest()) {
        ShowHarvestGroupActive(m_display, m_state.Fields());
    }
}

void TelemetryDecoder::ShowNumeric(std::span<const std::uint8_t> frame, std::size_t valueStart,
                                   std::size_t end, const NumericLayout& layout) {
    ValueFields& fields = m_state.Fields();
    fields.ShowText(m_display, layout.field, ShownValue(frame, valueStart, layout.length));
    if (layout.unitLabelId != 0) {
        m_display.SetText(layout.unitLabelId, layout.unitText);
        fields.SetLevelUnit(layout.field, layout.unit);
    }
    const bool malformed = FieldIsMalformed(frame.data() + valueStart, frame.data() + end,
                                            layout.length, layout.pointAt, layout.signMode);
    fields.ShowLook(m_display, layout.field, malformed ? FieldLook::Malformed : FieldLook::Ok);
}

}  // namespace telvix::core
