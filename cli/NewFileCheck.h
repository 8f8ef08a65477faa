#pragma once

#include <string>

namespace telvix::cli {

// Whether a recording (--record, --session) may make its file at `path`, told before the port
// is opened: the reason it may not, as the monitor tells it after its name ("'drive.telvix'
// already exists (--overwrite replaces it)", "cannot write 'd': Is a directory", "cannot write
// 'x/drive.telvix': No such file or directory"), or nothing when it may. Looks only: nothing
// is made or changed. The recording itself makes its file exclusively once the port is open,
// so a file that appears in between is refused then.
std::string NewFileRefusal(const std::string& path, bool overwrite);

}  // namespace telvix::cli
