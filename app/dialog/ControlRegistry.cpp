/*
 * Looks controls up by identifier; an unknown one gives null, which Get passes on.
 */
#include "app/dialog/ControlRegistry.h"

namespace telvix::app {

QWidget* ControlRegistry::Find(int id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

}  // namespace telvix::app
