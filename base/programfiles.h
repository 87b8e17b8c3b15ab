#pragma once

// The files the install lays out beside the executable, besides the vault
// (vault/vaultlayout.h) and the secret's picture.
namespace programfiles {

inline constexpr const char* kGuide = "kaldrino-guide.html"; // the user's guide, opened from the table window
inline constexpr const char* kIcon = "kaldrino.svg";
inline constexpr const char* kDesktopEntry = "kaldrino.desktop";

inline constexpr const char* kAll[] = { kGuide, kIcon, kDesktopEntry };

} // namespace programfiles
