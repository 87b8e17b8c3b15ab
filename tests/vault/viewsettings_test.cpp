#include <gtest/gtest.h>

#include <stdexcept>

#include "tempdir.h"
#include "vault/inifile.h"
#include "vault/vaultlayout.h"
#include "vault/viewsettings.h"

namespace {

// What a hand-edited "verrouillage" gives: a whole number of minutes in
// bounds, or the default.
TEST(LockMinutes, StoredTextInBoundsOrTheDefault)
{
    struct Case {
        const char* stored;
        int minutes;
    };
    const Case cases[] = {
        { "", 5 },
        { "0", 0 },
        { "1", 1 },
        { "15", 15 },
        { "1440", 1440 },
        { "1441", 5 },
        { "-1", 5 },
        { "+3", 5 },
        { " 3", 5 },
        { "3 ", 5 },
        { "3.5", 5 },
        { "$A", 5 },
        { "0x10", 5 },
        { "dix", 5 },
        { "0010", 10 },
        { "99999999999999999999", 5 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LockMinutesFromText(c.stored), c.minutes) << '"' << c.stored << '"';
}

// Written as plain digits beside the other settings, read back; a delay
// out of bounds is refused before anything is written.
TEST(LockMinutes, WrittenToTheConfigSectionAndReadBack)
{
    const TestFolder folder;
    const QString path = folder.file(QStringLiteral("kaldrino.ini"));
    EXPECT_EQ(ReadLockMinutes(path), kDefaultLockMinutes); // no file
    WriteMaskPasswords(path, true);
    WriteLockMinutes(path, 30);
    EXPECT_EQ(ReadLockMinutes(path), 30);
    WriteLockMinutes(path, 0);
    EXPECT_EQ(ReadLockMinutes(path), 0);
    EXPECT_EQ(TIniFile(path).ReadEntry(vault::kConfigSection, "verrouillage"), "0");
    EXPECT_TRUE(ReadMaskPasswords(path));
    EXPECT_THROW(WriteLockMinutes(path, -1), std::invalid_argument);
    EXPECT_THROW(WriteLockMinutes(path, kMaxLockMinutes + 1), std::invalid_argument);
    EXPECT_EQ(ReadLockMinutes(path), 0);
}

} // namespace
