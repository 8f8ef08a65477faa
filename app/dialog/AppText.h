#pragma once

#include "generated/TelvixVersion.h"

namespace telvix::app::text {

// The program's own strings; the version comes from the build.
inline constexpr const char* kVersion = kProjectVersion;
inline constexpr const char* kTitlePrefix = "Telvix Version ";
inline constexpr const char* kAboutEntry = "&About Telvix...";
inline constexpr const char* kCloseEntry = "&Close\tAlt+F4";
inline constexpr const char* kAboutCaption = "About Telvix";
inline constexpr const char* kInitialProgram = "117";
inline constexpr int kProgramMaxLength = 3;
inline constexpr const char* kStartCaption = "Start";
inline constexpr const char* kStopCaption = "Stop";
// Title of the link's message boxes: the application's name.
inline constexpr const char* kMessageCaption = "Telvix";
inline constexpr const char* kWorkerNotCreated =
    "The serial worker thread could not be created; Telvix cannot run.";

}  // namespace telvix::app::text
