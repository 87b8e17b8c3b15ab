#pragma once

#include <QString>
#include <memory>

class SealedVault;

// The main window's fields that the other windows read or set. The main
// window owns them and hands a reference to the windows it creates, so no
// lower window includes the main window's header.
struct MainFormFields {
    QString IniPath; // AppDir + "kaldrino.ini", set by the gate
    QString AppDir; // the executable's folder, ending in a separator
    bool AccessGranted = false; // set by the gate and the setup dialog's OK
    // The encrypted vault's data key while the table is open (the gate or
    // the setup dialog opens it); none for a scrambled vault. Every save of
    // the table then encrypts.
    std::shared_ptr<SealedVault> Sealed;
};
