#pragma once

namespace telvix::cli {

// telvix-cli ports: the serial ports that discovery finds, as the window's port list shows
// them (sorted, one name per line). A discovery error is reported as the window reports it,
// after the names found before it; the status is then 1.
int RunPorts();

}  // namespace telvix::cli
