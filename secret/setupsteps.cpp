/*
 * Turns the setup dialog's state into which buttons are enabled, and into what OK does to the
 * vault.
 */
#include "secret/setupsteps.h"

SetupButtons DecideSetupButtons(const SetupState& state)
{
    SetupButtons buttons;
    buttons.record = state.picturePresent;
    // Stored clicks fit the picture only while no other picture has been chosen in this showing.
    const bool clicksFitPicture = state.clicksRecorded || (!state.pictureChosen && state.secretStored);
    buttons.test = state.picturePresent && clicksFitPicture;
    buttons.accept = buttons.test;
    return buttons;
}

VaultChange DecideVaultChange(const SealingRequest& request)
{
    // For example, 4 clicks recorded and tested, with the box ticked on a plain vault, give
    // RefuseUntestedClicks, because 4 is below kMinEncryptingClicks.
    const bool fitToEncrypt = request.clicksRecorded >= kMinEncryptingClicks && request.recordingTested;
    if (!request.encrypted) {
        if (!request.boxTicked)
            return VaultChange::StoreScrambled;
        return fitToEncrypt ? VaultChange::Encrypt : VaultChange::RefuseUntestedClicks;
    }
    if (!request.boxTicked)
        return request.clicksRecorded > 0 ? VaultChange::Decrypt : VaultChange::RefuseWithoutNewClicks;
    if (request.clicksRecorded == 0)
        return VaultChange::KeepEncrypted;
    return fitToEncrypt ? VaultChange::RewrapEncrypted : VaultChange::RefuseUntestedClicks;
}
