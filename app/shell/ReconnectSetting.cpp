/*
 * Adds a checkable entry to the menu and keeps its state, the settings file and the link in step.
 */
#include "app/shell/ReconnectSetting.h"

#include <QMenu>

#include "app/link/SerialLink.h"
#include "app/shell/AppSettings.h"

namespace telvix::app {

ReconnectSetting::ReconnectSetting(SerialLink& link, QMenu& connectionMenu)
    : m_link(link), m_action(connectionMenu.addAction(QStringLiteral("Reconnect &automatically"))) {
    m_action->setCheckable(true);
    m_action->setChecked(AppSettingsFile().value(kKey, true).toBool());
    // The link is told directly because toggled is connected only afterwards, so restoring the
    // state writes nothing back.
    m_link.SetReconnect(m_action->isChecked());
    connect(m_action, &QAction::toggled, this, &ReconnectSetting::Apply);
}

void ReconnectSetting::Apply(bool enabled) {
    AppSettingsFile().setValue(kKey, enabled);
    m_link.SetReconnect(enabled);
}

}  // namespace telvix::app
