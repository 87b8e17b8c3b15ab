/*
 * Reads and writes the table window's view settings as plain text in the vault's config section.
 * Each call opens its own TIniFile, and each write goes out at once through UpdateFile.
 */
#include "vault/viewsettings.h"

#include <stdexcept>

#include "base/textconv.h"
#include "vault/inifile.h"
#include "vault/vaultlayout.h"

bool ReadMaskPasswords(const QString& vaultPath)
{
    const TIniFile ini(vaultPath);
    // Only the exact text "1" masks, so "0", an absent key or any other text reads as unmasked.
    return ini.ReadEntry(vault::kConfigSection, vault::kMaskPasswordsKey) == "1";
}

void WriteMaskPasswords(const QString& vaultPath, bool masked)
{
    TIniFile ini(vaultPath);
    ini.WriteEntry(vault::kConfigSection, vault::kMaskPasswordsKey, masked ? "1" : "0");
    ini.UpdateFile();
}

int LockMinutesFromText(std::string_view stored)
{
    std::int32_t minutes = 0;
    // Only plain decimal digits: "$5" or "0x5" are not what the window writes.
    if (stored.empty() || stored.find_first_not_of("0123456789") != std::string_view::npos
        || stored.size() > 9 || !TryTextToInt(stored, minutes) || minutes > kMaxLockMinutes)
        return kDefaultLockMinutes;
    return minutes;
}

int ReadLockMinutes(const QString& vaultPath)
{
    const TIniFile ini(vaultPath);
    return LockMinutesFromText(ini.ReadEntry(vault::kConfigSection, vault::kLockMinutesKey));
}

void WriteLockMinutes(const QString& vaultPath, int minutes)
{
    if (minutes < 0 || minutes > kMaxLockMinutes)
        throw std::invalid_argument("lock delay out of bounds");
    TIniFile ini(vaultPath);
    ini.WriteEntry(vault::kConfigSection, vault::kLockMinutesKey, IntToText(minutes));
    ini.UpdateFile();
}
