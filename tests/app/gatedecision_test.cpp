#include <gtest/gtest.h>

#include "app/accessgate.h"
#include "secret/picturelookup.h"

namespace {

struct GateCase {
    bool vaultExists;
    GatePicture picture;
    bool hasSecret;
    GateBranch branch;
};

const char* nameOf(GateBranch branch)
{
    switch (branch) {
    case GateBranch::Setup:
        return "Setup";
    case GateBranch::EraseAndSetup:
        return "EraseAndSetup";
    case GateBranch::AskBeforeErasing:
        return "AskBeforeErasing";
    case GateBranch::Verify:
        return "Verify";
    }
    return "?";
}

const char* nameOf(GatePicture picture)
{
    switch (picture) {
    case GatePicture::Missing:
        return "missing";
    case GatePicture::Unshowable:
        return "unshowable";
    case GatePicture::Showable:
        return "showable";
    }
    return "?";
}

TEST(DecideGate, FollowsTheVaultThenThePictureThenTheSecret)
{
    const GateCase cases[] = {
        // No vault file: first use, whatever else lies in the folder.
        { false, GatePicture::Missing, false, GateBranch::Setup },
        { false, GatePicture::Missing, true, GateBranch::Setup },
        { false, GatePicture::Showable, false, GateBranch::Setup },
        { false, GatePicture::Showable, true, GateBranch::Setup },
        { false, GatePicture::Unshowable, true, GateBranch::Setup },
        // The picture is gone: its secret can't be proved. Erasing a section
        // without keys loses nothing; one with keys is erased only on a yes.
        { true, GatePicture::Missing, false, GateBranch::EraseAndSetup },
        { true, GatePicture::Missing, true, GateBranch::AskBeforeErasing },
        { true, GatePicture::Showable, true, GateBranch::Verify },
        { true, GatePicture::Showable, false, GateBranch::Setup },
        // A picture that can't be shown can't prove its secret either; with
        // no secret the setup dialog opens on it, and nothing is erased.
        { true, GatePicture::Unshowable, true, GateBranch::AskBeforeErasing },
        { true, GatePicture::Unshowable, false, GateBranch::Setup },
    };
    for (const GateCase& c : cases)
        EXPECT_STREQ(nameOf(DecideGate(c.vaultExists, c.picture, c.hasSecret)), nameOf(c.branch))
            << "vault " << c.vaultExists << ", picture " << nameOf(c.picture) << ", secret " << c.hasSecret;
}

// The file by its full path and the loader's error as an error box shows
// it, then the way out offered for a missing picture.
TEST(UnshowablePictureQuestion, NamesTheFileAndTheError)
{
    const QString tail = QStringLiteral(
        "\r\rSi vous continuez, votre liste de mots de passe et votre code secret graphique seront effacés "
        "définitivement.\r\rPour les garder, répondez Non : Kaldrino se fermera sans rien modifier. "
        "Remplacez ensuite ce fichier par une copie intacte de l'image, sous le même nom, puis relancez "
        "Kaldrino.\r\rVoulez-vous effacer votre liste de mots de passe et créer un nouveau code secret "
        "graphique ?");
    const struct {
        QString error;
        QString shown;
    } cases[] = {
        { QStringLiteral("Erreur JPEG #53"), QStringLiteral("Erreur JPEG #53.") },
        { QStringLiteral("Image bitmap incorrecte."), QStringLiteral("Image bitmap incorrecte.") },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnshowablePictureQuestion(QStringLiteral("/home/léa/Kaldrino/Plage d'été.jpg"), c.error)
                      .toStdString(),
            (QStringLiteral("L'image de votre code secret graphique ne peut pas être affichée :\r"
                            "/home/léa/Kaldrino/Plage d'été.jpg\r")
                + c.shown + tail)
                .toStdString());
    }
}

// Only a deliberate "&Oui" shows the picture again: "&Non", Escape and the
// close box (a Cancel) end the program, as does a box dismissed by a
// pending termination.
TEST(ShowAgainAfterRefusal, OnlyOuiTriesAgain)
{
    const struct {
        const char* name;
        MsgResult answer;
        bool again;
    } cases[] = {
        { "Oui", MsgResult::Yes, true },
        { "Non", MsgResult::No, false },
        { "Escape or the close box", MsgResult::Cancel, false },
        { "OK", MsgResult::Ok, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowAgainAfterRefusal(c.answer), c.again) << c.name;
}

struct LookupCase {
    const char* name;
    QString stored;
    std::vector<FolderEntry> entries;
    QString found;
};

TEST(FindPictureFile, TakesTheStoredNameOrItsOnlyCaseVariant)
{
    const QString photo = QStringLiteral("Photo.JPG");
    const QString summer = QStringLiteral("Plage d'Été Œuvre Ÿ Š Ž.bmp");
    const LookupCase cases[] = {
        { "exact name", photo, { { "autre.bmp", true }, { photo, true } }, photo },
        { "exact name beside a variant", photo, { { "photo.jpg", true }, { photo, true } }, photo },
        { "other case", photo, { { "kaldrino.ini", true }, { "photo.jpg", true } }, "photo.jpg" },
        { "Windows-1252 letters", summer, { { QStringLiteral("PLAGE D'éTé œUVRE ÿ š ž.BMP"), true } },
            QStringLiteral("PLAGE D'éTé œUVRE ÿ š ž.BMP") },
        { "two case variants", photo, { { "photo.jpg", true }, { "PHOTO.JPG", true } }, QString() },
        { "absent", photo, { { "kaldrino.ini", true }, { "Photo.JPEG", true } }, QString() },
        { "a folder of that name", photo, { { photo, false } }, QString() },
        { "a folder of another case", photo, { { "photo.jpg", false } }, QString() },
        { "a folder of that name beside a variant", photo, { { photo, false }, { "PHOTO.jpg", true } },
            "PHOTO.jpg" },
        // × and ÷ lie where a letter's two cases would: they are no letters.
        { "multiplication sign", QStringLiteral("a×b.bmp"), { { QStringLiteral("A÷B.bmp"), true } },
            QString() },
        { "no name stored", QString(), { { "photo.jpg", true } }, QString() },
    };
    for (const LookupCase& c : cases)
        EXPECT_EQ(FindPictureFile(c.stored, c.entries).toStdString(), c.found.toStdString()) << c.name;
}

} // namespace
