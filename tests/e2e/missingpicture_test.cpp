// The secret's picture as the program's folder may hold it after the user
// moved files around or a disk failed: gone, copied under a name that
// differs only in letter case, or damaged. None may cost the user the table
// without a word.

#include <QFile>

#include "filetestutil.h"
#include "printers.h"
#include "tempdir.h"
#include "testpicture.h"
#include "wholeprogram.h"

namespace {

using namespace captions;

const QString kPictureName = QStringLiteral("Plage d'été.jpg");
const std::vector<Entry> kEntries { { QStringLiteral("Banque"), QStringLiteral("1234") },
    { QStringLiteral("Impôts"), QStringLiteral("déjà-vu") } };

} // namespace

// "&Non" to the question ends the program, and the vault, table and click
// secret included, stays byte for byte as it was. "&Non" is the default: a
// reflexive Enter keeps the table.
TEST_F(WholeProgram, MissingPictureKeptWithNoEndsWithTheVaultUntouched)
{
    startDisplay(QSize(1024, 768));
    seedVault(vaultFile(), kPictureName, picturesDir(), detailsInShownPicture(), kEntries);
    const std::string before = readBytes(vaultFile());

    startProgram();
    const QString box = display().waitForWindow(kConfirmation, std::chrono::seconds(30));
    shot(QStringLiteral("missing-picture-question"));
    display().focus(box);
    display().key(QStringLiteral("Return"));
    expectProgramEnds();

    EXPECT_EQ(readBytes(vaultFile()), before);
    EXPECT_FALSE(QFile::exists(appDir() + kPictureName));
}

// The picture copied as "PLAGE D'ÉTÉ.JPG": the program finds it, verifies
// the clicks on it and opens the table; the vault keeps the stored name.
TEST_F(WholeProgram, PictureRenamedInCaseStillOpensTheTable)
{
    startDisplay(QSize(1024, 768));
    makeTestPicture(appDir() + QStringLiteral("PLAGE D'ÉTÉ.JPG"));
    seedVault(vaultFile(), kPictureName, picturesDir(), detailsInShownPicture(), kEntries);

    startProgram();
    answerMessage(kInformation, QStringLiteral("message"));
    clickSecret(detailsOnScreen(), QStringLiteral("verify"));
    const QString table = display().waitForWindow(kTable);
    shot(QStringLiteral("table-window"));
    display().clickIn(table, tablewindow::kClose);
    expectProgramEnds();

    const VaultContents saved = readVault(vaultFile());
    EXPECT_EQ(saved.image, kPictureName);
    EXPECT_TRUE(saved.hasSecret);
    std::vector<Entry> rows { { QStringLiteral("Description"), QStringLiteral("Mot de passe") } };
    rows.insert(rows.end(), kEntries.begin(), kEntries.end());
    EXPECT_EQ(saved.table, rows);
}

// The picture is there but can no longer be shown. The user is asked, as
// for a missing picture, before the screen shows: "&Non", the default, ends
// the program with the vault untouched; "&Oui" erases the secret, table
// included, and opens the setup dialog.
struct DamagedPicture {
    const char* name;
    bool failsWhenDrawn; // a JPEG whose header reads, or the picture's start overwritten by zeros
    const char* answer; // the keys that answer the question
};

class DamagedPictureRun : public WholeProgram, public ::testing::WithParamInterface<DamagedPicture> { };

TEST_P(DamagedPictureRun, AsksBeforeErasingTheSecret)
{
    const DamagedPicture& damage = GetParam();
    startDisplay(QSize(1024, 768));
    const QString picture = appDir() + kPictureName;
    if (damage.failsWhenDrawn) {
        ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("noquant.jpg")), picture));
    } else {
        makeTestPicture(picture);
        std::string bytes = readBytes(picture);
        bytes.replace(0, 4096, 4096, '\0');
        ASSERT_TRUE(writeBytes(picture, bytes));
    }
    const std::string pictureBytes = readBytes(picture);
    seedVault(vaultFile(), kPictureName, picturesDir(), detailsInShownPicture(), kEntries);
    const std::string before = readBytes(vaultFile());

    startProgram();
    const QString box = display().waitForWindow(kConfirmation, std::chrono::seconds(30));
    EXPECT_TRUE(display().windowsNamed(kInformation).isEmpty()) << "the verification began";
    shot(QStringLiteral("damaged-picture-question"));
    display().focus(box);
    display().key(QString::fromLatin1(damage.answer));
    display().waitUntilGone(box);

    if (damage.answer == std::string("alt+o")) {
        const QString dialog = display().waitForWindow(kSetup);
        shot(QStringLiteral("setup-dialog"));
        const VaultContents reset = readVault(vaultFile());
        EXPECT_FALSE(reset.hasSecret);
        EXPECT_EQ(reset.image, kPictureName);
        display().clickIn(dialog, setupdialog::kQuit);
        answerMessage(kConfirmation, QStringLiteral("quit-confirmation"));
        expectProgramEnds();
        EXPECT_FALSE(readVault(vaultFile()).hasSecret);
    } else {
        expectProgramEnds();
        EXPECT_EQ(readBytes(vaultFile()), before);
    }
    EXPECT_EQ(readBytes(picture), pictureBytes) << "the damaged picture was touched";
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedPictureRun,
    ::testing::Values(DamagedPicture { "StartZeroedKeptWithNo", false, "Return" },
        DamagedPicture { "FailingWhenDrawnErasedWithOui", true, "alt+o" }),
    [](const ::testing::TestParamInfo<DamagedPicture>& info) { return std::string(info.param.name); });
