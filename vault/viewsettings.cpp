#include "vault/viewsettings.h"

#include "vault/inifile.h"
#include "vault/vaultlayout.h"

bool ReadMaskPasswords(const QString& vaultPath)
{
    const TIniFile ini(vaultPath);
    return ini.ReadEntry(vault::kConfigSection, vault::kMaskPasswordsKey) == "1";
}

void WriteMaskPasswords(const QString& vaultPath, bool masked)
{
    TIniFile ini(vaultPath);
    ini.WriteEntry(vault::kConfigSection, vault::kMaskPasswordsKey, masked ? "1" : "0");
    ini.UpdateFile();
}
