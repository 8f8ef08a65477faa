#pragma once

#include <QSettings>
#include <memory>

namespace telvix::app {

// Telvix's own settings file: telvix.ini in the Telvix folder under the user's configuration
// folder (~/.config/Telvix/telvix.ini). Tests point the user scope elsewhere with
// QSettings::setPath.
inline QSettings AppSettingsFile() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Telvix", "telvix");
}

// The same file, for an owner that keeps it open.
inline std::unique_ptr<QSettings> NewAppSettingsFile() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Telvix",
                                       "telvix");
}

}  // namespace telvix::app
