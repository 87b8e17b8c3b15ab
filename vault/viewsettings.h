#pragma once

#include <QString>
#include <string_view>

// How the table window shows the table, kept in the vault file's plain
// "config" section. Reads never fail (absent means the default); a write
// that fails raises the vault's write error.
bool ReadMaskPasswords(const QString& vaultPath); // false by default
void WriteMaskPasswords(const QString& vaultPath, bool masked);

// The minutes without input after which the table locks; 0 never locks.
inline constexpr int kDefaultLockMinutes = 5;
inline constexpr int kMaxLockMinutes = 24 * 60;
// The stored text as a delay: a whole number from 0 to kMaxLockMinutes,
// anything else (absent, not a number, out of bounds) the default.
int LockMinutesFromText(std::string_view stored);
int ReadLockMinutes(const QString& vaultPath);
// Throws std::invalid_argument for minutes out of bounds.
void WriteLockMinutes(const QString& vaultPath, int minutes);
