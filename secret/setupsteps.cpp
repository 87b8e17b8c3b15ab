#include "secret/setupsteps.h"

SetupButtons DecideSetupButtons(const SetupState& state)
{
    SetupButtons buttons;
    buttons.record = state.picturePresent;
    const bool clicksFitPicture = state.clicksRecorded || (!state.pictureChosen && state.secretStored);
    buttons.test = state.picturePresent && clicksFitPicture;
    buttons.accept = buttons.test;
    return buttons;
}
