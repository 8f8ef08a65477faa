#pragma once

#include <string>

#include "tests/process-support/TextLines.h"

namespace telvix::test {

// A line the monitor printed for the link, not for the reception: in JSON Lines its "event"
// (a quote inside a text is escaped, so no text can look like it), in CSV its event column,
// the first or, with times, the second.
inline bool IsLinkEvent(const std::string& line) {
    if (line.find("\"event\":\"link\"") != std::string::npos || line.starts_with("link,")) {
        return true;
    }
    const std::size_t firstComma = line.find(',');
    return firstComma != std::string::npos && line.compare(firstComma + 1, 5, "link,") == 0;
}

// The monitor's output without its link events: what a decode of its recording prints.
inline std::string ReceptionEvents(const std::string& output) {
    std::string kept;
    for (const std::string& line : Lines(output)) {
        if (!IsLinkEvent(line)) {
            kept += line + "\n";
        }
    }
    return kept;
}

}  // namespace telvix::test
