#pragma once

#include <string>

namespace telvix::sim {

// A symbolic link to the simulator's device that goes away with the program, unless someone
// has replaced it meanwhile.
//
// A link left behind by a simulator that was killed points to a pseudo-terminal that no longer
// exists; it is replaced. A link whose device still exists (another simulator's, say) and a path
// that is not a symbolic link are left alone and reported as the system reports them.
class DeviceLink {
  public:
    DeviceLink(std::string linkPath, std::string target);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // The system's error number when the link could not be made; 0 once it was.
    int Error() const { return m_error; }

  private:
    bool Make();

    std::string m_path;
    std::string m_target;
    int m_error = 0;
};

// Whether `path` is a symbolic link to a pseudo-terminal device that no longer exists.
bool IsStalePtyLink(const std::string& path);

}  // namespace telvix::sim
