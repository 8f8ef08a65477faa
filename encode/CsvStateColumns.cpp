#include "encode/CsvStateColumns.h"

#include "core/display/IndicatorTable.h"
#include "encode/JsonText.h"

namespace telvix::encode {

namespace {

void AppendFlag(std::string& row, bool on) {
    row += on ? ",1" : ",0";
}

// A plain loop: find_first_of would search the four characters for every byte of the value.
bool NeedsQuotes(std::string_view value) {
    for (const char c : value) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

// Appends the UTF-8 of the ISO-8859-1 bytes, with each quote doubled when `quoted`.
void AppendLatin1(std::string& row, std::string_view bytes, bool quoted) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            row += c;
            if (quoted && c == '"') {
                row += '"';
            }
        } else {
            row += static_cast<char>(0xC0 | (byte >> 6));
            row += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
}

}  // namespace

void AppendCsvValue(std::string& row, std::string_view value) {
    if (!NeedsQuotes(value)) {
        row += value;
        return;
    }
    row += '"';
    for (const char c : value) {
        row += c;
        if (c == '"') {
            row += '"';
        }
    }
    row += '"';
}

// The characters that call for quotes are ASCII, which UTF-8 writes as the same bytes and
// never inside another character: the ISO-8859-1 bytes tell as well as their UTF-8.
void AppendCsvLatin1(std::string& row, std::string_view bytes) {
    const bool quoted = NeedsQuotes(bytes);
    if (quoted) {
        row += '"';
    }
    AppendLatin1(row, bytes, quoted);
    if (quoted) {
        row += '"';
    }
}

std::string CsvValue(std::string_view value) {
    std::string text;
    AppendCsvValue(text, value);
    return text;
}

void CsvStateColumns::Append(std::string& row, const core::TelemetrySnapshot& state) {
    row += ',';
    row += std::to_string(state.crcErrors);
    row += ',';
    AppendCsvLatin1(row, state.programReadback.View());
    AppendFlag(row, state.harvestActive);
    row += ',';
    row += UnitName(state.fuelLevelUnit);
    row += ',';
    row += UnitName(state.adBlueLevelUnit);
    row += ',';
    bool first = true;
    for (std::size_t i = 0; i < core::kTelemetryFieldCount; ++i) {
        if (state.fields[i].look == core::FieldLook::Malformed) {
            row += first ? "" : " ";
            row += core::kTelemetryFieldNames[i];
            first = false;
        }
    }
    for (std::size_t i = 0; i < core::kTelemetryFieldCount; ++i) {
        row += ColumnsOf(i, state.fields[i]).text;
    }
    row += IndicatorColumns(IndicatorsOf(state));
    // Added after all the others, so that readers of the earlier columns are not disturbed.
    for (std::size_t i = 0; i < core::kTelemetryFieldCount; ++i) {
        row += m_fields[i].value;
    }
}

const CsvStateColumns::FieldColumns& CsvStateColumns::ColumnsOf(std::size_t index,
                                                                const core::FieldSnapshot& field) {
    FieldColumns& columns = m_fields[index];
    if (columns.writtenFrom && *columns.writtenFrom == field) {
        return columns;
    }
    columns.text.assign(1, ',');
    AppendCsvLatin1(columns.text, field.text.View());
    columns.value.assign(1, ',');
    if (field.value) {
        JsonText number(columns.value);
        number.Value(field.value);
    }
    columns.writtenFrom = field;
    return columns;
}

const std::string& CsvStateColumns::IndicatorColumns(const StateIndicators& indicators) {
    if (m_indicatorsFrom && *m_indicatorsFrom == indicators) {
        return m_indicators;
    }
    m_indicators.clear();
    for (const bool on : indicators.leds) {
        AppendFlag(m_indicators, on);
    }
    for (const bool on : indicators.lamps) {
        AppendFlag(m_indicators, on);
    }
    m_indicatorsFrom = indicators;
    return m_indicators;
}

}  // namespace telvix::encode
