#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tempdir.h"
#include "vault/encryptdecrypt.h"
#include "vault/inifile.h"
#include "vault/secretstore.h"
#include "vault/vaultlayout.h"

namespace {

TEST(StoredNumber, DecodesWholeNumbersAndFallsBackOtherwise)
{
    struct Case {
        std::string stored;
        int expected;
    };
    const Case cases[] = {
        { EncryptText("3"), 3 }, { EncryptText("-12"), -12 }, { EncryptText("  42"), 42 },
        { EncryptText("$10"), 16 }, { "", 7 }, // absent key
        { EncryptText("trois"), 7 }, // decodes, not a number
        { EncryptText("3 "), 7 }, // trailing text
        { EncryptText("2147483648"), 7 }, // out of range
        { "abcde", 7 }, // not the cipher's digit groups
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredNumber(c.stored, 7), c.expected) << "stored '" << c.stored << "'";
}

TEST(StoredPictureSize, NeedsTwoPositiveWholeNumbers)
{
    struct Case {
        std::string width, height;
        std::optional<QSize> expected;
    };
    const Case cases[] = {
        { EncryptText("1024"), EncryptText("768"), QSize(1024, 768) },
        { EncryptText("$400"), EncryptText("768"), QSize(1024, 768) },
        { EncryptText("1"), EncryptText("1"), QSize(1, 1) },
        { "", "", std::nullopt }, // recorded before the size was kept
        { EncryptText("1024"), "", std::nullopt }, { "", EncryptText("768"), std::nullopt },
        { EncryptText("0"), EncryptText("768"), std::nullopt },
        { EncryptText("1024"), EncryptText("-768"), std::nullopt },
        { EncryptText("mille"), EncryptText("768"), std::nullopt },
        { "abcde", EncryptText("768"), std::nullopt }, // not the cipher's digit groups
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoredPictureSize(c.width, c.height), c.expected)
            << "stored '" << c.width << "' x '" << c.height << "'";
    }
}

TEST(StoredOrientation, OneToEightOrAsStored)
{
    struct Case {
        std::string stored;
        int expected;
    };
    const Case cases[] = {
        { EncryptText("1"), 1 },
        { EncryptText("6"), 6 },
        { EncryptText("8"), 8 },
        { "", 1 }, // recorded before the orientation was kept
        { EncryptText("0"), 1 },
        { EncryptText("9"), 1 },
        { EncryptText("-6"), 1 },
        { EncryptText("six"), 1 },
        { "abcde", 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredOrientation(c.stored), c.expected) << "stored '" << c.stored << "'";
}

// The orientation goes with the clicks: written with every secret, so that
// a secret recorded on a picture shown as stored replaces a turned one's;
// absent from a vault written before it was kept, which reads as stored.
TEST(ClickSecretStore, TheOrientationGoesWithTheClicks)
{
    TestFolder folder;
    const QString path = vault::vaultPath(folder.path());
    {
        TIniFile ini(path);
        ini.WriteEntry(vault::SecretSection(), EncryptText("nb"), EncryptText("1"));
        ini.WriteEntry(vault::SecretSection(), EncryptText("x1"), EncryptText("5"));
        ini.WriteEntry(vault::SecretSection(), EncryptText("y1"), EncryptText("6"));
        ini.UpdateFile();
    }
    EXPECT_EQ(ReadClickSecret(TIniFile(path), 1).orientation, 1);

    for (const int orientation : { 6, 1, 8 }) {
        {
            TIniFile ini(path);
            WriteClickSecret(ini, RecordedClicks { { { 1, 2 } }, QSize(480, 640), orientation });
            ini.UpdateFile();
        }
        const StoredClicks stored = ReadClickSecret(TIniFile(path), 1);
        EXPECT_EQ(stored.orientation, orientation);
        EXPECT_EQ(stored.shownSize, QSize(480, 640));
        EXPECT_EQ(DecryptText(TIniFile(path).ReadEntry(vault::SecretSection(), EncryptText("sens"))),
            std::to_string(orientation));
    }
}

// A secret written whole reads back point for point, a shorter one leaves
// the older points past its count, and a reading takes no more points than
// it was asked for, whatever "nb" says.
TEST(ClickSecretStore, WritesWholeAndReadsBackBounded)
{
    TestFolder folder;
    const QString path = vault::vaultPath(folder.path());
    const RecordedClicks five { { { 0, 0 }, { 10, 20 }, { -3, 40 }, { 639, 479 }, { 7, 7 } },
        QSize(640, 480) };
    {
        TIniFile ini(path);
        WriteClickSecret(ini, five);
        ini.UpdateFile();
    }
    StoredClicks stored = ReadClickSecret(TIniFile(path), 10);
    EXPECT_EQ(stored.count, 5);
    EXPECT_EQ(stored.points, five.points);
    EXPECT_EQ(stored.shownSize, QSize(640, 480));

    const RecordedClicks two { { { 1, 2 }, { 3, 4 } }, QSize(320, 240) };
    {
        TIniFile ini(path);
        WriteClickSecret(ini, two);
        ini.UpdateFile();
    }
    stored = ReadClickSecret(TIniFile(path), 10);
    EXPECT_EQ(stored.count, 2);
    EXPECT_EQ(stored.points, two.points);
    EXPECT_EQ(stored.shownSize, QSize(320, 240));
    EXPECT_EQ(DecryptText(TIniFile(path).ReadEntry(vault::SecretSection(), EncryptText("x3"))), "-3");

    {
        TIniFile ini(path);
        ini.WriteEntry(vault::SecretSection(), EncryptText("nb"), EncryptText("2000000000"));
        ini.UpdateFile();
    }
    stored = ReadClickSecret(TIniFile(path), 3);
    EXPECT_EQ(stored.count, 2000000000);
    EXPECT_EQ(stored.points, (std::vector<QPoint> { { 1, 2 }, { 3, 4 }, { -3, 40 } }));
}

} // namespace
