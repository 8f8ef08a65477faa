#pragma once

#include <QAction>
#include <QObject>

class QMenu;

namespace telvix::app {

class SerialLink;

// "Reconnect automatically" in the Connection menu: on by default, remembered in the settings
// file, and given to the link at once when changed.
class ReconnectSetting : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* kKey = "connection/reconnect";

    ReconnectSetting(SerialLink& link, QMenu& connectionMenu);
    QAction& Action() { return *m_action; }

  private:
    void Apply(bool enabled);

    SerialLink& m_link;
    QAction* m_action;
};

}  // namespace telvix::app
