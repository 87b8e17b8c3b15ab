#pragma once

// What the setup dialog knows of the secret in one of its showings. The
// vault changes only when the dialog is left with OK: until then a chosen
// picture and recorded clicks are this showing's alone.
struct SetupState {
    bool picturePresent = false; // the showing's picture (chosen now, else the stored one) is a file
    bool pictureChosen = false; // a picture was chosen in this showing
    bool clicksRecorded = false; // clicks were recorded in this showing, on that picture
    bool secretStored = false; // the vault holds clicks, recorded on the stored picture
};

struct SetupButtons {
    bool record = false; // "Procéder à l'enregistrement..."
    bool test = false; // "Tester..."
    bool accept = false; // "OK"
};

// A secret can be tested and accepted only with clicks recorded on the
// picture it shows: those of this showing, or the stored ones while the
// stored picture is kept.
SetupButtons DecideSetupButtons(const SetupState& state);
