#pragma once

#include <QFont>
#include <QIcon>

namespace telvix::app {

// Registers the artwork built into the program; safe to call more than once.
void LoadResources();

// The application icon, 32 and 16 pixels.
QIcon AppIcon();

// The font the dialogs are laid out in.
QFont DialogFont();

// The widget style the dialogs are laid out for, the same on every desktop.
void UseDialogStyle();

// The highest device pixel ratio of the screens, so that images stay crisp on every one.
qreal HighestDevicePixelRatio();

}  // namespace telvix::app
