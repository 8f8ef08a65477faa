/*
 * Keeps port names in a vector in case-insensitive order, with the selection as an index into it
 * that follows its entry as others are added.
 */
#include "serial/discovery/SortedPortList.h"

#include <algorithm>
#include <cctype>

namespace telvix::serial {
namespace {

unsigned char Folded(char c) {
    // tolower is undefined for negative values, hence the cast before the call.
    return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

bool PortNameLess(std::string_view left, std::string_view right) {
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [](char a, char b) { return Folded(a) < Folded(b); });
}

void SortedPortList::Reset() {
    m_entries.clear();
    m_selection = -1;
}

void SortedPortList::Add(const std::string& name) {
    // After equal names, like a list box inserting a duplicate.
    const auto place = std::upper_bound(
        m_entries.begin(), m_entries.end(), name,
        [](const std::string& a, const std::string& b) { return PortNameLess(a, b); });
    // Taken before the insertion, which invalidates the iterator.
    const auto index = place - m_entries.begin();
    m_entries.insert(place, name);
    // With "ttyUSB0" selected at 0, adding "ttyACM0" gives index 0 and moves the selection to 1.
    // Without a selection, -1 stays below every index.
    if (m_selection >= index) {
        ++m_selection;
    }
}

void SortedPortList::SelectFirst() {
    m_selection = m_entries.empty() ? -1 : 0;
}

std::optional<std::string> SortedPortList::SelectedName() const {
    if (m_selection < 0) {
        return std::nullopt;
    }
    return m_entries[static_cast<std::size_t>(m_selection)];
}

}  // namespace telvix::serial
