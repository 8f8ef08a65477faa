#pragma once

namespace telvix::text {

// The program's own strings; the version comes from the build.
inline constexpr const char* kVersion = TELVIX_VERSION_TEXT;
inline constexpr const char* kTitlePrefix = "Telvix Version ";
inline constexpr const char* kAboutEntry = "&About Telvix...";
inline constexpr const char* kCloseEntry = "&Close\tAlt+F4";
inline constexpr const char* kAboutCaption = "About Telvix";
inline constexpr const char* kInitialProgram = "117";
inline constexpr int kProgramMaxLength = 3;

}  // namespace telvix::text
