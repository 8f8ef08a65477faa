#pragma once

#include <QString>

namespace telvix::app {

// The ending of session files.
inline constexpr const char* kSessionSuffix = ".telvix";

// `path` with ".telvix" added when it does not end so already.
inline QString WithSessionSuffix(const QString& path) {
    const QString suffix = QString::fromLatin1(kSessionSuffix);
    return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}

}  // namespace telvix::app
