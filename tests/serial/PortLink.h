#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace telvix::test {

// A fixed port name for a line that is a new pseudo-terminal each time, as a by-id link is for
// a USB adapter that is plugged in again: a symbolic link in a folder of its own, removed with
// it.
class PortLink {
  public:
    PortLink() {
        std::string dir =
            (std::filesystem::temp_directory_path() / "telvix-port-link-XXXXXX").string();
        if (mkdtemp(dir.data()) != nullptr) {
            m_dir = dir;
        }
    }
    ~PortLink() {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

    std::string Path() const { return (m_dir / "module").string(); }
    // Plugged in: the name leads to `device`.
    void PointTo(const std::string& device) {
        Remove();
        std::filesystem::create_symlink(device, Path());
    }
    // Unplugged: the name leads nowhere.
    void Remove() {
        std::error_code ignored;
        std::filesystem::remove(Path(), ignored);
    }

  private:
    std::filesystem::path m_dir;
};

}  // namespace telvix::test
