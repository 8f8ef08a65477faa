#pragma once

#include <string>

namespace telvix::serial {

// The owner's list of port names, the window's port combo box. It keeps its entries sorted as
// a sorted combo box does (see PortNameLess in SortedPortList.h), whatever order they are
// added in.
class PortList {
  public:
    virtual ~PortList() = default;
    // Removes every entry; nothing is selected afterwards.
    virtual void Reset() = 0;
    // Adds one entry at its sorted place.
    virtual void Add(const std::string& name) = 0;
    // Selects the first entry in sorted order.
    virtual void SelectFirst() = 0;
};

}  // namespace telvix::serial
