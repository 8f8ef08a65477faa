#pragma once

#include <string>

namespace telvix::app {

// What `telvix --connect` opens: one port list entry, chosen before the window exists, or
// nothing; never another port in its stead.
struct StartUpConnection {
    // The entry to open; empty: nothing is opened.
    std::string entry;
    // For the status bar: which device is opened, or why nothing is. Empty where the command
    // line named the port itself.
    std::string note;
};

}  // namespace telvix::app
