/*
 * Table-driven tests for three helpers: one that flags folder names clashing with the executable's
 * own files, one that picks a free picture name in a folder listing, and one that decides which
 * setup buttons are enabled. Each test walks a case table and reports the failing row's inputs.
 */
#include <gtest/gtest.h>

#include "secret/picturelookup.h"
#include "secret/picturename.h"
#include "secret/setupsteps.h"

namespace {

// The cases expect matching to ignore case and to follow the executable name passed in. With an
// empty executable name nothing is reserved. Any suffix after "ini." counts, even an empty one,
// but other endings, prefixes or extra extensions do not.
TEST(ReservedPictureName, TheProgramsOwnFilesAndTheirCaseVariants)
{
    const struct {
        const char* name;
        const char* executable;
        bool reserved;
    } cases[] = {
        { "kaldrino.ini", "kaldrino", true },
        { "KALDRINO.INI", "kaldrino", true },
        { "kaldrino.ini.lock", "kaldrino", true },
        { "Kaldrino.Ini.Lock", "kaldrino", true },
        { "kaldrino.ini.a1B2c3", "kaldrino", true }, // a save's temporary file
        { "kaldrino.ini.", "kaldrino", true },
        { "kaldrino-guide.html", "kaldrino", true },
        { "KALDRINO-GUIDE.HTML", "kaldrino", true },
        { "kaldrino.svg", "kaldrino", true },
        { "kaldrino.desktop", "kaldrino", true },
        { "kaldrino", "kaldrino", true },
        { "Kaldrino", "kaldrino", true },
        { "coffre", "coffre", true }, // the executable renamed
        { "COFFRE", "coffre", true },
        { "kaldrino", "coffre", false },
        { "kaldrino", "", false },
        { "", "", false },
        { "kaldrino.ini_", "kaldrino", false },
        { "kaldrino.inix", "kaldrino", false },
        { "mon kaldrino.ini", "kaldrino", false },
        { "kaldrino.svg.bmp", "kaldrino", false },
        { "kaldrino.bmp", "kaldrino", false },
        { "kaldrino.exe", "kaldrino", false },
        { "photo.bmp", "kaldrino", false },
    };
    for (const auto& c : cases) {
        // The streamed text names both inputs, so a failure shows which row broke.
        EXPECT_EQ(
            IsReservedPictureName(QString::fromUtf8(c.name), QString::fromUtf8(c.executable)), c.reserved)
            << '"' << c.name << "\" with the executable \"" << c.executable << '"';
    }
}

// The name stays as given unless an entry matches it ignoring case. Otherwise numbering starts at
// " (2)" and skips taken numbers.
TEST(FreePictureName, TakesTheNameOrTheFirstNumberNoEntryHasInAnyCase)
{
    // The second field of each entry marks a file or a folder; "dossier.png" is the one folder.
    const std::vector<FolderEntry> folder { { "kaldrino.ini", true }, { "Photo.JPG", true },
        { "photo (2).jpg", true }, { "\u00C9t\u00E9.bmp", true }, { "dossier.png", false } };
    const struct {
        const char* name;
        const char* free;
    } cases[] = {
        { "plage.jpg", "plage.jpg" },
        { "photo.jpg", "photo (3).jpg" }, // the stored picture in another case, and a first copy
        { "\u00E9t\u00C9.bmp", "\u00E9t\u00C9 (2).bmp" }, // Windows-1252 letters fold too
        { "dossier.png", "dossier (2).png" }, // a folder takes its name as well
        { "archive.tar.jpg", "archive.tar.jpg" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FreePictureName(QString::fromUtf8(c.name), folder), QString::fromUtf8(c.free)) << c.name;
}

// By the case names, record is enabled whenever a picture is shown. Test and OK also need clicks
// recorded on that picture, or a stored secret while the shown picture is still the stored one.
TEST(DecideSetupButtons, TestAndOkNeedClicksRecordedOnTheShownPicture)
{
    const struct {
        const char* name;
        SetupState state;
        SetupButtons expected;
    } cases[] = {
        { "no picture", { false, false, false, false }, { false, false, false } },
        { "no picture, a secret stored", { false, false, false, true }, { false, false, false } },
        { "stored picture, no secret", { true, false, false, false }, { true, false, false } },
        { "stored picture and secret", { true, false, false, true }, { true, true, true } },
        { "new clicks on the stored picture", { true, false, true, true }, { true, true, true } },
        { "new picture, stored clicks are for the old one", { true, true, false, true },
            { true, false, false } },
        { "new picture, clicks recorded on it", { true, true, true, true }, { true, true, true } },
        { "first setup, clicks recorded", { true, true, true, false }, { true, true, true } },
    };
    // Each button is compared on its own so a failure names the field and the case.
    for (const auto& c : cases) {
        const SetupButtons got = DecideSetupButtons(c.state);
        EXPECT_EQ(got.record, c.expected.record) << c.name;
        EXPECT_EQ(got.test, c.expected.test) << c.name;
        EXPECT_EQ(got.accept, c.expected.accept) << c.name;
    }
}

} // namespace
