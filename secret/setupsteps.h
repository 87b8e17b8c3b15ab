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

// The fewest clicks a secret that encrypts the table may have.
inline constexpr int kMinEncryptingClicks = 5;

// What OK has to go by to change the vault's kind.
struct SealingRequest {
    bool encrypted = false; // the vault is encrypted now
    bool boxTicked = false; // "Chiffrer le tableau avec ce code secret"
    int clicksRecorded = 0; // in this showing, 0 for none
    bool recordingTested = false; // "Tester..." recognised them, after they were recorded
};

enum class VaultChange {
    StoreScrambled, // the showing's picture and clicks, if any, as today
    Encrypt, // the recovery code, then the table encrypted under the new clicks
    KeepEncrypted, // nothing new to store
    RewrapEncrypted, // the same data key under the new clicks
    Decrypt, // after a question, the table scrambled again with the new clicks
    RefuseUntestedClicks, // encrypting needs 5 clicks or more, recorded then tested now
    RefuseWithoutNewClicks, // decrypting needs clicks recorded now: none are stored in clear
};

// A secret recorded in an earlier showing cannot encrypt: its points are in
// every older copy of the file.
VaultChange DecideVaultChange(const SealingRequest& request);
