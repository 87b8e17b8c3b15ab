/*
 * Exercises SealedVault end to end against a real ini file in a temporary folder. A vault is
 * created from clicks on a picture of a given size, a recovery code and two sets of derivation
 * costs, then written into its section with TIniFile::UpdateFile. The section is read back as a
 * SealedHeader, unlocked by clicks or by the typed code, and only then is the table opened. Each
 * fixture helper reopens the file, so every check sees what is on disk. Damage appears as
 * SealedVaultDamaged while reading the header or opening the table, and a wrong secret appears as
 * an empty optional from the unlock calls.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/kaldrinoerror.h"
#include "filetestutil.h"
#include "tempdir.h"
#include "vault/inifile.h"
#include "vault/sealedvault.h"
#include "vault/vaultlayout.h"

// Cells in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// libsodium's lowest cost: a derivation takes a fraction of a millisecond.
constexpr KdfParams kQuick { 1, 8192 };

// Five clicks, each at least ten pixels inside the 800 by 600 picture, so every shifted case below
// stays on the picture.
const std::vector<QPoint> kClicks { { 120, 80 }, { 300, 45 }, { 15, 400 }, { 640, 470 }, { 333, 333 } };
const QSize kRecorded(800, 600);

PlainTable sampleTable()
{
    return {
        { QStringLiteral("Description"), QStringLiteral("Mot de passe") },
        { QStringLiteral("banque"), QStringLiteral("s3cr3t-banque") },
        { QString::fromUtf8("messagerie électronique"), QString::fromUtf8("mot de passe 🔑 密码") },
    };
}

// Takes the clicks by value, so the shared kClicks is never changed; only the copy has one point
// moved.
std::vector<QPoint> moved(std::vector<QPoint> clicks, std::size_t which, QPoint by)
{
    clicks[which] += by;
    return clicks;
}

class SealedVaultTest : public ::testing::Test {
protected:
    // Saves at once, so the file holds a section before any test reads a header.
    SealedVault makeVault(const PlainTable& table = sampleTable())
    {
        SealedVault vault = SealedVault::create(kClicks, kRecorded, code, kQuick, kQuick);
        save(vault, table);
        return vault;
    }
    // The write goes to the in-memory ini; nothing reaches the file until UpdateFile.
    void save(const SealedVault& vault, const PlainTable& table)
    {
        TIniFile ini(path);
        vault.write(ini, table);
        ini.UpdateFile();
    }
    SealedHeader header() const { return headerOf(path); }
    static SealedHeader headerOf(const QString& file)
    {
        const TIniFile ini(file);
        return ReadSealedSection(ini);
    }
    // The table those clicks open from the file, or none.
    std::optional<PlainTable> openWithClicks(const std::vector<QPoint>& clicks) const
    {
        // Unlocking and opening both use the same header read from disk, as the real open path
        // does.
        const SealedHeader read = header();
        const std::optional<SealedVault> vault = SealedVault::unlockWithClicks(read, clicks);
        if (!vault)
            return std::nullopt;
        return vault->openTable(read);
    }
    std::optional<PlainTable> openWithCode(const QString& typed) const
    {
        const SealedHeader read = header();
        const std::optional<SealedVault> vault = SealedVault::unlockWithRecoveryCode(read, typed);
        if (!vault)
            return std::nullopt;
        return vault->openTable(read);
    }
    // Writes a header as it is, with a checksum that matches it: a section
    // that only the encryption can tell apart from a good one.
    void rewriteHeader(const SealedHeader& changed)
    {
        TIniFile ini(path);
        WriteSealedSection(ini, changed);
        ini.UpdateFile();
    }
    // Reading the header is the only step here. Any other exception type passes through, and an
    // undamaged file gives a message that contains none of the keys the tests look for.
    std::string damageMessage() const
    {
        try {
            header();
        } catch (const SealedVaultDamaged& e) {
            return e.what();
        }
        return "not damaged";
    }

    TestFolder dir;
    // Each test gets its own empty folder, so the vault file never carries over between tests.
    QString path = dir.file(QString::fromLatin1(vault::kFileName));
    // A fresh recovery code per test, drawn before the fixture creates any vault.
    QString code = NewRecoveryCode();
};

TEST_F(SealedVaultTest, TheClicksOpenWhatWasWritten)
{
    const SealedVault vault = makeVault();
    EXPECT_EQ(openWithClicks(kClicks), sampleTable());

    const SealedHeader read = header();
    // The header's click fields must match, as a whole, what the vault holds in the clear.
    EXPECT_EQ(read.clicks, vault.clickSecretClear());
    EXPECT_EQ(read.clicks.recordedSize, kRecorded);
    ASSERT_EQ(read.clicks.offsets.size(), kClicks.size());
    EXPECT_EQ(read.clicks.offsets[0], QPoint(5, 7)); // (120 - 10) mod 21, (80 - 10) mod 21
    EXPECT_EQ(read.clickWrap.kdf, kQuick);

    // Nothing of the table in the file, in any encoding it could be read in.
    const QByteArray bytes = QByteArray::fromStdString(readBytes(path));
    for (const PlainRow& row : sampleTable()) {
        for (const QString& cell : row) {
            EXPECT_FALSE(bytes.contains(cell.toUtf8())) << cell.toStdString();
            EXPECT_FALSE(bytes.contains(cell.toUtf8().toBase64())) << cell.toStdString();
        }
    }
}

TEST_F(SealedVaultTest, EachClickOpensWithinTenPixelsOnBothAxesAndNotBeyond)
{
    makeVault();
    struct Case {
        const char* name;
        std::vector<QPoint> clicks;
        bool opens;
    };
    // The same five points in another order must fail, since each click is matched with its own
    // stored offset.
    std::vector<QPoint> swapped = kClicks;
    std::swap(swapped[1], swapped[2]);
    std::vector<QPoint> oneMore = kClicks;
    oneMore.push_back({ 10, 10 });
    // Ten pixels is the edge on both sides: the first click moved to x 130 opens, but at x 131 it
    // is refused. The same holds upward, downward and to the left.
    const Case cases[] = {
        { "the recorded points", kClicks, true },
        { "first 10 right", moved(kClicks, 0, { 10, 0 }), true },
        { "second 10 left", moved(kClicks, 1, { -10, 0 }), true },
        { "third 10 down, 10 right", moved(kClicks, 2, { 10, 10 }), true },
        { "last 10 up, 10 left", moved(kClicks, 4, { -10, -10 }), true },
        { "first 11 right", moved(kClicks, 0, { 11, 0 }), false },
        { "second 11 left", moved(kClicks, 1, { -11, 0 }), false },
        { "third 11 down", moved(kClicks, 2, { 0, 11 }), false },
        { "last 11 up", moved(kClicks, 4, { 0, -11 }), false },
        { "two clicks swapped", swapped, false },
        { "one click short", std::vector<QPoint>(kClicks.begin(), kClicks.end() - 1), false },
        { "one click more", oneMore, false },
        { "no click", {}, false },
    };
    for (const Case& c : cases) {
        // Any table that does open must be the one written, not some other content.
        const std::optional<PlainTable> table = openWithClicks(c.clicks);
        EXPECT_EQ(table.has_value(), c.opens) << c.name;
        if (table) {
            EXPECT_EQ(*table, sampleTable()) << c.name;
        }
    }
}

TEST_F(SealedVaultTest, AnotherNumberOfClicksIsRefusedBeforeAnyDerivation)
{
    makeVault();
    SealedHeader read = header();
    // Parameters no derivation accepts: trying one would throw.
    read.clickWrap.kdf = KdfParams { 0, 0 };
    // Four clicks against five stored are refused quietly, which shows the count is checked before
    // any key is derived.
    EXPECT_FALSE(
        SealedVault::unlockWithClicks(read, std::vector<QPoint>(kClicks.begin(), kClicks.end() - 1)));
    // The right number of clicks does reach derivation, and the zero cost then throws
    // invalid_argument.
    EXPECT_THROW(SealedVault::unlockWithClicks(read, kClicks), std::invalid_argument);
}

TEST_F(SealedVaultTest, NothingIsSealedThatCouldNotBeReadBack)
{
    // One pass over kMaxKdfOps, so a reader would refuse this cost when it checks bounds.
    const KdfParams tooCostly { kMaxKdfOps + 1, 8192 };
    // Too high a cost for either the click wrap or the recovery wrap is refused at creation,
    // before anything is written.
    EXPECT_THROW(SealedVault::create(kClicks, kRecorded, code, tooCostly, kQuick), std::invalid_argument);
    EXPECT_THROW(SealedVault::create(kClicks, kRecorded, code, kQuick, tooCostly), std::invalid_argument);
    // No clicks, more than kMaxSealedClicks clicks, or a zero-width picture are refused with
    // KaldrinoError. The cut code and the costs throw invalid_argument instead.
    EXPECT_THROW(SealedVault::create({}, kRecorded, code, kQuick, kQuick), KaldrinoError);
    EXPECT_THROW(
        SealedVault::create(std::vector<QPoint>(kMaxSealedClicks + 1), kRecorded, code, kQuick, kQuick),
        KaldrinoError);
    EXPECT_THROW(SealedVault::create(kClicks, QSize(0, 600), code, kQuick, kQuick), KaldrinoError);
    EXPECT_THROW(
        SealedVault::create(kClicks, kRecorded, code.left(10), kQuick, kQuick), std::invalid_argument);

    SealedVault vault = makeVault();
    // The refused rewrap is never saved. The file on disk still opens with the old clicks.
    EXPECT_THROW(vault.rewrapForClicks(kClicks, kRecorded, tooCostly), std::invalid_argument);
    EXPECT_EQ(openWithClicks(kClicks), sampleTable());
}

TEST_F(SealedVaultTest, TheRecoveryCodeOpensHoweverItIsTyped)
{
    makeVault();
    EXPECT_EQ(openWithCode(code), sampleTable());
    EXPECT_EQ(
        openWithCode("  " + code.toLower().replace(QLatin1Char('-'), QLatin1Char(' ')) + " "), sampleTable());

    QString wrong = code;
    // 'A' and 'C' are both in the alphabet, so this always changes the first character to another
    // valid one.
    wrong[0] = wrong[0] == QLatin1Char('A') ? QLatin1Char('C') : QLatin1Char('A');
    EXPECT_FALSE(openWithCode(wrong));
    EXPECT_FALSE(openWithCode(code.left(code.size() - 1)));
    // A well-formed code that is not this vault's must also be refused.
    EXPECT_FALSE(openWithCode(NewRecoveryCode()));
}

TEST_F(SealedVaultTest, NewClicksWrapTheSameKeyAndTheRecoveryCodeStillOpens)
{
    makeVault();
    const SealedHeader before = header();
    // Unlocking by code gives a vault that holds the key, ready to be wrapped under new clicks.
    std::optional<SealedVault> vault = SealedVault::unlockWithRecoveryCode(before, code);
    ASSERT_TRUE(vault);
    // Six new clicks on a 1024 by 768 picture: both the count and the picture size may change when
    // clicks are replaced.
    const std::vector<QPoint> newClicks { { 50, 60 }, { 700, 20 }, { 400, 580 }, { 5, 5 }, { 220, 330 },
        { 1, 599 } };
    vault->rewrapForClicks(newClicks, QSize(1024, 768), kQuick);
    PlainTable edited = sampleTable();
    edited.push_back({ QStringLiteral("nouvelle"), QStringLiteral("entrée") });
    save(*vault, edited);

    const SealedHeader after = header();
    // The recovery wrap and its salt stay byte for byte the same. The table key is unchanged, and
    // only the click wrap is rebuilt under a new salt.
    EXPECT_EQ(after.recoveryWrap.wrapped, before.recoveryWrap.wrapped);
    EXPECT_EQ(after.recoveryWrap.salt, before.recoveryWrap.salt);
    EXPECT_NE(after.clickWrap.salt, before.clickWrap.salt);
    EXPECT_EQ(after.clicks.recordedSize, QSize(1024, 768));
    // The old clicks no longer open, while the new clicks and the code both reach the edited
    // table.
    EXPECT_FALSE(openWithClicks(kClicks));
    EXPECT_EQ(openWithClicks(newClicks), edited);
    EXPECT_EQ(openWithCode(code), edited);
}

// The orientation the picture was shown in is kept only when it turns the
// picture, bound to the clicks' wrap: a section without it is one written
// before it was kept, whose picture was shown as stored.
TEST_F(SealedVaultTest, TheOrientationIsKeptOnlyForATurnedPicture)
{
    for (const int orientation : { 1, 6, 8 }) {
        SCOPED_TRACE(orientation);
        const SealedVault vault
            = SealedVault::create(kClicks, ShownPicture(kRecorded, orientation), code, kQuick, kQuick);
        save(vault, sampleTable());
        // Whatever the orientation, the header reads it back and it matches the vault's clear
        // click fields.
        EXPECT_EQ(header().clicks.orientation, orientation);
        EXPECT_EQ(header().clicks, vault.clickSecretClear());
        const std::string bytes = readBytes(path);
        // The search includes the line break before the key, so it matches only a whole line that
        // starts with it.
        const std::size_t line = bytes.find("\r\nsens=");
        // Orientation 1 leaves no line at all, which is how a section written before the
        // orientation was kept reads.
        if (orientation == 1) {
            EXPECT_EQ(line, std::string::npos);
        } else {
            ASSERT_NE(line, std::string::npos);
            // Ten characters: two for the leading CRLF, five for the key and '=', one digit, and
            // two for the closing CRLF.
            EXPECT_EQ(bytes.substr(line, 10), "\r\nsens=" + std::to_string(orientation) + "\r\n");
        }
        EXPECT_EQ(openWithClicks(kClicks), sampleTable());

        // Changed, with a checksum to match, it is not what the clicks'
        // wrap is bound to.
        SealedHeader changed = header();
        // Switches between 1 and 3, so the stored value always changes, and changes to a valid
        // orientation.
        changed.clicks.orientation = orientation == 1 ? 3 : 1;
        rewriteHeader(changed);
        // The checksum matches, yet the clicks are refused, because the click wrap is bound to the
        // orientation it was made with.
        EXPECT_FALSE(SealedVault::unlockWithClicks(header(), kClicks));
    }

    // New clicks on a picture shown another way.
    std::optional<SealedVault> vault = SealedVault::unlockWithRecoveryCode(header(), code);
    ASSERT_TRUE(vault);
    // The picture is 600 by 800, shown with orientation 5. Clicks recorded on it must open again
    // after the save.
    vault->rewrapForClicks(kClicks, ShownPicture(QSize(600, 800), 5), kQuick);
    save(*vault, sampleTable());
    EXPECT_EQ(header().clicks.orientation, 5);
    EXPECT_EQ(openWithClicks(kClicks), sampleTable());
    // Orientations 0, 9 and -1 fall outside 1 to 8 and are refused at creation.
    for (const int wrong : { 0, 9, -1 }) {
        EXPECT_THROW(
            SealedVault::create(kClicks, ShownPicture(kRecorded, wrong), code, kQuick, kQuick), KaldrinoError)
            << wrong;
    }
}

TEST_F(SealedVaultTest, EverySaveSealsUnderAFreshNonce)
{
    const SealedVault vault = makeVault();
    const SealedHeader first = header();
    // The same table is saved again by the same vault, with no other change.
    save(vault, sampleTable());
    const SealedHeader second = header();
    // The leading 24 characters of the sealed table must differ between saves, as must the whole,
    // while the length stays the same.
    EXPECT_NE(first.table.left(24), second.table.left(24));
    EXPECT_NE(first.table, second.table);
    EXPECT_EQ(first.table.size(), second.table.size());
    EXPECT_EQ(openWithClicks(kClicks), sampleTable());

    // Two vaults of the same clicks share nothing secret.
    const SealedVault other = SealedVault::create(kClicks, kRecorded, code, kQuick, kQuick);
    TestFolder otherDir;
    TIniFile ini(otherDir.file("kaldrino.ini"));
    other.write(ini, sampleTable());
    // Read from the in-memory ini, with no UpdateFile, since only the salts are compared.
    const SealedHeader third = ReadSealedSection(ini);
    EXPECT_NE(third.clickWrap.salt, second.clickWrap.salt);
    EXPECT_NE(third.recoveryWrap.salt, second.recoveryWrap.salt);
}

TEST_F(SealedVaultTest, SmallTablesMakeFilesOfTheSameSize)
{
    // A table of only the header row.
    const SealedVault vault
        = makeVault({ { QStringLiteral("Description"), QStringLiteral("Mot de passe") } });
    const auto oneRow = readBytes(path).size();
    save(vault,
        { { QStringLiteral("Description"), QStringLiteral("Mot de passe") },
            { QStringLiteral("banque"), QStringLiteral("s3cr3t") } });
    // Adding a short second row leaves the file the same size, so the file's length does not show
    // the row count.
    EXPECT_EQ(readBytes(path).size(), oneRow);
}

TEST_F(SealedVaultTest, UnicodeCellsUpToTheLimitAndNoFurther)
{
    // Each of these characters is three bytes in UTF-8: 1,365 × 3 = 4,095, plus one 'x', gives
    // exactly 4,096. The limit counts bytes, not characters.
    const QString longest = QString::fromUtf8("密").repeated(1365) + QLatin1Char('x'); // 4,096 bytes
    PlainTable table = sampleTable();
    table.push_back({ QString::fromUtf8("🏦 banque"), longest });
    const SealedVault vault = makeVault(table);
    EXPECT_EQ(openWithClicks(kClicks), table);

    const std::string before = readBytes(path);
    // One more byte makes 4,097, over the limit.
    table[3][1] += QLatin1Char('x');
    TIniFile ini(path);
    try {
        vault.write(ini, table);
        FAIL() << "written";
    } catch (const KaldrinoError& e) {
        // The error names the row at index 3, the one just made too long.
        EXPECT_NE(std::string(e.what()).find("ligne 3 "), std::string::npos) << e.what();
    }
    // UpdateFile runs after the refused write. The file stays byte for byte the same, because the
    // refusal left the ini untouched.
    ini.UpdateFile();
    EXPECT_EQ(readBytes(path), before);
}

TEST_F(SealedVaultTest, AFileWithBothSectionsReadsAsTheEncryptedVault)
{
    // The fixture holds only the clear secret section and no sealed one.
    dir.copyFixture(QStringLiteral("vault-windows.ini"), QString::fromLatin1(vault::kFileName));
    {
        const TIniFile ini(path);
        ASSERT_TRUE(ini.SectionHasKeys(vault::SecretSection()));
        EXPECT_FALSE(HasSealedSection(ini));
    }
    // Sealing adds its section alongside the clear one. Once both are present, the sealed section
    // is what opens.
    makeVault();
    const TIniFile ini(path);
    EXPECT_TRUE(ini.SectionHasKeys(vault::SecretSection()));
    EXPECT_TRUE(HasSealedSection(ini));
    EXPECT_EQ(openWithClicks(kClicks), sampleTable());
}

TEST_F(SealedVaultTest, AFileWithoutTheSectionIsNoEncryptedVault)
{
    {
        TIniFile ini(path);
        // A file with a picture entry but no sealed section.
        ini.WriteEntry(vault::kConfigSection, vault::kImageKey, "photo.jpg");
        ini.UpdateFile();
    }
    const TIniFile ini(path);
    EXPECT_FALSE(HasSealedSection(ini));
    // Asked for a section that is absent, the reader throws damage rather than giving an empty
    // header.
    EXPECT_THROW(ReadSealedSection(ini), SealedVaultDamaged);
}

// Every field the openings trust is bound to the wraps and to the table:
// changed, with a checksum made to match, it refuses what it covers.
TEST_F(SealedVaultTest, AChangedFieldWithAMatchingChecksumOpensNothing)
{
    makeVault();
    struct Case {
        const char* name;
        std::function<void(SealedHeader&)> change;
        bool clicksOpen;
        bool codeOpens;
    };
    // Each changed field must refuse only the opening it is bound to. Click fields refuse the
    // clicks, recovery fields refuse the code, and a changed table byte refuses neither unlock.
    const Case cases[] = {
        { "recorded width", [](SealedHeader& h) { h.clicks.recordedSize.rwidth() += 1; }, false, true },
        { "orientation", [](SealedHeader& h) { h.clicks.orientation = 6; }, false, true },
        { "an offset", [](SealedHeader& h) { h.clicks.offsets[2].ry() ^= 1; }, false, true },
        { "click passes", [](SealedHeader& h) { h.clickWrap.kdf.opsLimit += 1; }, false, true },
        { "click salt", [](SealedHeader& h) { h.clickWrap.salt[0] ^= 1; }, false, true },
        { "click wrap", [](SealedHeader& h) { h.clickWrap.wrapped[30] ^= 1; }, false, true },
        { "recovery memory", [](SealedHeader& h) { h.recoveryWrap.kdf.memLimit += 1024; }, true, false },
        { "recovery salt", [](SealedHeader& h) { h.recoveryWrap.salt[15] ^= 0x80; }, true, false },
        { "recovery wrap", [](SealedHeader& h) { h.recoveryWrap.wrapped[0] ^= 1; }, true, false },
        { "table", [](SealedHeader& h) { h.table[100] = char(h.table[100] ^ 4); }, true, true },
    };
    const SealedHeader good = header();
    for (const Case& c : cases) {
        SealedHeader changed = good;
        c.change(changed);
        rewriteHeader(changed);
        const SealedHeader read = header();
        // Both openings are tried on the same rewritten header, so one test case covers both
        // wraps.
        const auto byClicks = SealedVault::unlockWithClicks(read, kClicks);
        const auto byCode = SealedVault::unlockWithRecoveryCode(read, code);
        EXPECT_EQ(byClicks.has_value(), c.clicksOpen) << c.name;
        EXPECT_EQ(byCode.has_value(), c.codeOpens) << c.name;
        // The table is bound to the whole header.
        for (const auto* vault : { &byClicks, &byCode }) {
            if (*vault) {
                EXPECT_THROW((*vault)->openTable(read), SealedVaultDamaged) << c.name;
            }
        }
    }
}

// Numbers within libsodium's limits but out of the reader's bounds, with a
// checksum made to match: refused before anything is derived or allocated.
TEST_F(SealedVaultTest, ValuesOutOfBoundsAreDamageEvenWithAMatchingChecksum)
{
    makeVault();
    struct Case {
        const char* key;
        std::function<void(SealedHeader&)> change;
    };
    // Each key is the field name the damage message must quote between « and ».
    const Case cases[] = {
        { "clics_ops", [](SealedHeader& h) { h.clickWrap.kdf.opsLimit = kMaxKdfOps + 1; } },
        { "clics_memoire", [](SealedHeader& h) { h.clickWrap.kdf.memLimit = kMaxKdfMemory + 1024; } },
        { "clics_memoire",
            [](SealedHeader& h) {
                // Passes and memory are each within their own bound, yet together they are
                // refused, and the memory key is the one named.
                h.clickWrap.kdf = { 64, kMaxKdfMemory };
            } },
        { "secours_memoire", [](SealedHeader& h) { h.recoveryWrap.kdf.memLimit = 4096; } },
        { "largeur", [](SealedHeader& h) { h.clicks.recordedSize.setWidth(kMaxRecordedSide + 1); } },
        { "sens", [](SealedHeader& h) { h.clicks.orientation = 9; } },
        { "sens", [](SealedHeader& h) { h.clicks.orientation = 0; } },
        { "nb", [](SealedHeader& h) { h.clicks.offsets.resize(kMaxSealedClicks + 1); } },
        { "decalages", [](SealedHeader& h) { h.clicks.offsets[4].setX(21); } },
        { "table", [](SealedHeader& h) { h.table.chop(1); } },
    };
    const SealedHeader good = header();
    for (const Case& c : cases) {
        SealedHeader changed = good;
        c.change(changed);
        rewriteHeader(changed);
        const std::string message = damageMessage();
        EXPECT_NE(message.find(std::string("« ") + c.key + " »"), std::string::npos)
            << c.key << ": " << message;
    }
}

// The section's lines as the file holds them, and where the section starts.
struct FileLines {
    std::vector<std::string> lines;
    std::size_t sectionStart = 0;
    // The first line at or after the section's start that begins with the prefix. It returns
    // lines.size() when none does.
    std::size_t lineOf(const std::string& keyPrefix) const
    {
        for (std::size_t i = sectionStart; i < lines.size(); ++i) {
            if (lines[i].rfind(keyPrefix, 0) == 0)
                return i;
        }
        return lines.size();
    }
    // Puts CRLF after every line, so the bytes linesOf split rejoin with their final line ending.
    std::string joined() const
    {
        std::string out;
        for (const std::string& line : lines)
            out += line + "\r\n";
        return out;
    }
};

FileLines linesOf(const std::string& bytes)
{
    FileLines file;
    std::size_t from = 0;
    // Splits on CRLF only. A file that ends with CRLF leaves no empty last line, because the loop
    // stops when from reaches the end.
    while (from < bytes.size()) {
        std::size_t end = bytes.find("\r\n", from);
        if (end == std::string::npos)
            end = bytes.size();
        file.lines.push_back(bytes.substr(from, end - from));
        from = end + 2;
    }
    // The last "[coffre]" line found sets sectionStart.
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        if (file.lines[i] == "[coffre]")
            file.sectionStart = i;
    }
    return file;
}

TEST_F(SealedVaultTest, ACutSectionIsDamageNamingTheFile)
{
    PlainTable table = sampleTable();
    // A hundred extra rows make the sealed table long enough to be stored in at least three parts.
    for (int i = 0; i < 100; ++i)
        table.push_back({ QStringLiteral("entrée %1").arg(i), QStringLiteral("mot de passe %1").arg(i) });
    makeVault(table);
    const FileLines good = linesOf(readBytes(path));
    ASSERT_LT(good.lineOf("table3="), good.lines.size()) << "three parts at least";

    struct Case {
        const char* name;
        std::function<void(FileLines&)> cut;
    };
    const auto drop = [](const char* prefix) {
        // Removes the first line of the section that starts with the prefix.
        return [prefix](FileLines& f) { f.lines.erase(f.lines.begin() + std::ptrdiff_t(f.lineOf(prefix))); };
    };
    const auto set = [](const char* prefix, const char* value) {
        // Keeps the key and replaces only the value.
        return [prefix, value](FileLines& f) { f.lines[f.lineOf(prefix)] = std::string(prefix) + value; };
    };
    const Case cases[] = {
        { "a middle part gone", drop("table2=") },
        { "the last part gone", drop("table3=") },
        { "the checksum gone", drop("controle=") },
        { "the version gone", drop("version=") },
        { "one part more than counted", set("parties=", "2") },
        { "one part fewer than counted", set("parties=", "4") },
        { "no parts", set("parties=", "0") },
        { "a part cut short", [](FileLines& f) { f.lines[f.lineOf("table1=")].resize(1000); } },
        { "the last part cut short", [](FileLines& f) { f.lines[f.lineOf("table3=")].pop_back(); } },
        { "the file cut in the table",
            [](FileLines& f) {
                f.lines.resize(f.lineOf("table2=") + 1);
                f.lines.back().resize(700);
            } },
        { "the file cut after the header", [](FileLines& f) { f.lines.resize(f.lineOf("parties=") + 1); } },
        { "an unknown key",
            [](FileLines& f) {
                // Three lines after the section header, well inside the section.
                f.lines.insert(f.lines.begin() + 3 + std::ptrdiff_t(f.sectionStart), "autre=1");
            } },
        { "a value emptied", set("clics_sel=", "") },
    };
    for (const Case& c : cases) {
        FileLines damaged = good;
        c.cut(damaged);
        ASSERT_TRUE(writeBytes(path, damaged.joined()));
        const std::string message = damageMessage();
        // Whatever the cut, the message must start with the same fixed sentence naming this file's
        // path.
        EXPECT_EQ(message.rfind("Le tableau chiffré de " + path.toStdString() + " est endommagé : ", 0), 0u)
            << c.name << ": " << message;
    }
}

// Every bit of the section flipped in turn, in the file: a value that
// changes is damage; a name that changes is damage or, its letter case
// changed, the same section. Never a crash, never other content, never a
// write.
TEST_F(SealedVaultTest, AnyBitFlippedInTheSectionIsRefusedOrChangesNothing)
{
    makeVault();
    const std::string good = readBytes(path);
    const std::size_t start = good.find("[coffre]");
    ASSERT_NE(start, std::string::npos);

    int damaged = 0;
    int same = 0;
    int variant = 0;
    for (std::size_t at = start; at < good.size(); ++at) {
        // The start of the line that holds the byte: just after the previous '\n', or the file's
        // start.
        const std::size_t lineStart
            = good.rfind('\n', at) == std::string::npos ? 0 : good.rfind('\n', at) + 1;
        const std::size_t equals = good.find('=', lineStart);
        const std::size_t lineEnd = good.find('\r', lineStart);
        // A byte counts as in the value from the '=' itself to the line's CR. When the first '='
        // after lineStart lies on a later line, the byte is in a line with no value.
        const bool inValue = equals < lineEnd && at >= equals && at < lineEnd;
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = good;
            // Each of the eight bits of each byte of the section is flipped in turn.
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
            // A new file each time: truncating and writing the same one
            // makes the file system flush it at every close.
            const QString file = dir.file(QStringLiteral("flipped-%1.ini").arg(++variant));
            ASSERT_TRUE(writeBytes(file, flipped));
            const std::string where = "byte " + std::to_string(at - start) + " bit " + std::to_string(bit);
            try {
                const SealedHeader read = headerOf(file);
                // A flip that reads cleanly must have hit a name, never a value.
                EXPECT_FALSE(inValue) << where << " read as good";
                const std::optional<SealedVault> vault = SealedVault::unlockWithClicks(read, kClicks);
                // A name that still reads must open to the very same table.
                ASSERT_TRUE(vault) << where;
                EXPECT_EQ(vault->openTable(read), sampleTable()) << where;
                ++same;
            } catch (const SealedVaultDamaged&) {
                ++damaged;
            }
            // Neither reading nor opening writes to the file, whatever the outcome.
            ASSERT_EQ(readBytes(file), flipped) << where;
            QFile::remove(file);
        }
    }
    EXPECT_GT(damaged, 0);
    // Flipping bit 5 of an ASCII letter only changes its case, for example 'c' (0x63) becomes 'C'
    // (0x43). Names must match in either case, so some flips change nothing.
    EXPECT_GT(same, 0) << "letter case of a name";
}

} // namespace
