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
