#pragma once

#include <QString>

// How the table window shows the table, kept in the vault file's plain
// "config" section. Reads never fail (absent means the default); a write
// that fails raises the vault's write error.
bool ReadMaskPasswords(const QString& vaultPath); // false by default
void WriteMaskPasswords(const QString& vaultPath, bool masked);
