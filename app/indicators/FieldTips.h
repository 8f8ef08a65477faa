#pragma once

namespace telvix::app {

class ControlRegistry;

// Tooltips that say what the fields without a caption of their own are: the program number
// entry and its read-back, the CRC error counter and the port box.
void DescribeFields(const ControlRegistry& controls);

}  // namespace telvix::app
