#pragma once

#include <QWidget>
#include <unordered_map>

namespace telvix::app {

// Finds a dialog's controls by their identifiers, the way the protocol and display logic
// address them.
class ControlRegistry {
  public:
    void Add(int id, QWidget* control) { m_controls[id] = control; }
    QWidget* Find(int id) const;

    template <typename Control>
    Control* Get(int id) const {
        return qobject_cast<Control*>(Find(id));
    }

  private:
    std::unordered_map<int, QWidget*> m_controls;
};

}  // namespace telvix::app
