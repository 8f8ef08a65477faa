#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "serial/discovery/PortList.h"

namespace telvix::serial {

// Text order of port names, as a sorted list box shows them: case-insensitive, character by
// character, so "COM10" comes before "COM3" and "ttyACM0" before "ttyUSB0".
bool PortNameLess(std::string_view left, std::string_view right);

// A PortList in memory, for owners without a list control (the command-line tool) and tests.
class SortedPortList : public PortList {
  public:
    void Reset() override;
    void Add(const std::string& name) override;
    void SelectFirst() override;

    const std::vector<std::string>& Entries() const { return m_entries; }
    // Index of the selected entry, or -1.
    int Selection() const { return m_selection; }
    std::optional<std::string> SelectedName() const;

  private:
    std::vector<std::string> m_entries;
    int m_selection = -1;
};

}  // namespace telvix::serial
