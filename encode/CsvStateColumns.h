#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/model/TelemetrySnapshot.h"
#include "encode/JsonState.h"

namespace telvix::encode {

// Writes the state's columns of a CSV row (listed in CsvEventWriter's header) straight from the
// snapshot, each value as the state's JSON object carries it. Building that object for every
// row cost ten times the row's text; and as a frame changes a field or two of the state before
// it, the text of each value field's columns and of the indicators' is kept together with the
// part it was written from and copied while that part is unchanged.
class CsvStateColumns {
  public:
    // Appends ",value" for every state column.
    void Append(std::string& row, const core::TelemetrySnapshot& state);

  private:
    // A value field's two columns: its text, and (after all the others) its number.
    struct FieldColumns {
        std::optional<core::FieldSnapshot> writtenFrom;
        std::string text;
        std::string value;
    };

    const FieldColumns& ColumnsOf(std::size_t index, const core::FieldSnapshot& field);
    const std::string& IndicatorColumns(const StateIndicators& indicators);

    std::array<FieldColumns, core::kTelemetryFieldCount> m_fields;
    std::optional<StateIndicators> m_indicatorsFrom;
    std::string m_indicators;
};

// A CSV value: as it is, or quoted with its quotes doubled when it holds a comma, a quote or a
// line break.
std::string CsvValue(std::string_view value);
// The same, appended to a row.
void AppendCsvValue(std::string& row, std::string_view value);
// The same for ISO-8859-1 bytes (received text), appended as UTF-8.
void AppendCsvLatin1(std::string& row, std::string_view bytes);

}  // namespace telvix::encode
