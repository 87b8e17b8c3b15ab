/*
 * Tests the vault's CSV exchange. TableToCsv writes a PlainTable whose first row is the header,
 * ReadCsvEntries detects the export format from a header and turns each record into a
 * description/password pair with its record number, and PlanImport sorts read entries into those
 * to add, duplicates and refusals. Local helpers wrap std::string bytes in a QByteArrayView and
 * turn a thrown KaldrinoError into its message text, so refusal cases can match part of that
 * message. Every export case is read back and must come out as the Kaldrino format with its cells
 * unchanged.
 */
#include <gtest/gtest.h>

#include <QString>
#include <random>
#include <string>
#include <vector>

#include "base/kaldrinoerror.h"
#include "vault/csvtable.h"

namespace {

// Literals are taken as UTF-8, so accented and CJK test text reaches QString intact.
PlainRow row(const char* description, const char* password)
{
    return { QString::fromUtf8(description), QString::fromUtf8(password) };
}

// Tables given to TableToCsv and PlanImport carry the header as their first row; exporting a
// header-only table yields just the header line.
PlainTable withHeader(std::vector<PlainRow> entries)
{
    PlainTable table { row("Description", "Mot de passe") };
    table.insert(table.end(), entries.begin(), entries.end());
    return table;
}

// Drops the record numbers so the expected content can be compared as plain rows.
std::vector<PlainRow> cellsOf(const std::vector<CsvEntry>& entries)
{
    std::vector<PlainRow> cells;
    for (const CsvEntry& entry : entries)
        cells.push_back(entry.cells);
    return cells;
}

// Returns "(accepted)" when nothing is thrown, so a find() for an expected refusal fails and the
// returned text appears in the failure output.
std::string messageOf(const std::string& bytes)
{
    try {
        // The view is built from data and size rather than as a C string, so inputs containing a
        // zero byte keep every byte.
        ReadCsvEntries(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    } catch (const KaldrinoError& error) {
        return error.message();
    }
    return "(accepted)";
}

CsvImport read(const std::string& bytes)
{
    return ReadCsvEntries(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// The exact first line an export writes: both fields quoted and the line ended by CRLF.
const std::string kExportHeader = "\"Description\",\"Mot de passe\"\r\n";

// A field starting with =, +, - or @ gets a leading apostrophe, and so does one whose run of
// apostrophes is followed by such a character ("'=x" becomes "''=x"). A lone leading apostrophe,
// or an = later in the field, is left alone. Reading back removes exactly that added apostrophe.
TEST(CsvExport, QuotesEveryFieldAndDefusesFormulas)
{
    const struct {
        const char* name;
        PlainRow cells;
        const char* line;
    } cases[] = {
        { "plain", row("Banque", "1234"), "\"Banque\",\"1234\"" },
        { "empty", row("", ""), "\"\",\"\"" },
        { "comma", row("a,b", ","), "\"a,b\",\",\"" },
        { "quotes doubled", row("dit \"oui\"", "\""), "\"dit \"\"oui\"\"\",\"\"\"\"" },
        { "line breaks kept", row("l1\r\nl2", "a\nb"), "\"l1\r\nl2\",\"a\nb\"" },
        { "accents as UTF-8", row("Impôts été", "déjà-vu€"), "\"Impôts été\",\"déjà-vu€\"" },
        { "= + - @ prefixed", row("=SOMME(A1)", "+33"), "\"'=SOMME(A1)\",\"'+33\"" },
        { "- and @", row("-1", "@moi"), "\"'-1\",\"'@moi\"" },
        { "apostrophes before a formula", row("'=x", "''@y"), "\"''=x\",\"'''@y\"" },
        { "apostrophe alone untouched", row("'abc", "a=b"), "\"'abc\",\"a=b\"" },
        // Found by fuzzing: the decoder took a cell's leading U+FEFF for a
        // byte-order mark and dropped it.
        { "a cell starting with U+FEFF", PlainRow { QStringLiteral("\uFEFFx"), QStringLiteral("\uFEFF") },
            "\"\uFEFFx\",\"\uFEFF\"" },
    };
    for (const auto& c : cases) {
        const std::string expected = kExportHeader + c.line + "\r\n";
        EXPECT_EQ(TableToCsv(withHeader({ c.cells })), expected) << c.name;

        // What Kaldrino writes, it reads back as it was.
        const CsvImport back = read(expected);
        EXPECT_EQ(back.kind, CsvKind::Kaldrino) << c.name;
        ASSERT_EQ(back.entries.size(), 1u) << c.name;
        EXPECT_EQ(back.entries[0].cells, c.cells) << c.name;
        // The header is record 1, so the single entry is record 2.
        EXPECT_EQ(back.entries[0].record, 2) << c.name;
    }
    EXPECT_EQ(TableToCsv(withHeader({})), kExportHeader) << "a table of its header alone";
}

// records holds the 1-based record number of each expected entry, counting the header as record 1.
struct FormatCase {
    const char* name;
    std::string bytes;
    CsvKind kind;
    std::vector<PlainRow> entries;
    std::vector<int> records;
};

// Descriptions are expected as host, or name or title when given, followed by " (username)" when a
// username exists. Ports, paths and queries are dropped from hosts. A blank Chromium line still
// takes a record number (2, then 4), and Bitwarden's "note" record 3 yields no entry.
TEST(CsvImport, ReadsEachKnownFormat)
{
    const FormatCase cases[] = {
        { "Kaldrino, LF, no final line break",
            "\"Description\",\"Mot de passe\"\n\"Banque\",\"1234\"\nForum,\"az,erty\"", CsvKind::Kaldrino,
            { row("Banque", "1234"), row("Forum", "az,erty") }, { 2, 3 } },
        { "Firefox, byte-order mark, CRLF",
            "\xEF\xBB\xBF\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\","
            "\"timeCreated\",\"timeLastUsed\",\"timePasswordChanged\"\r\n"
            "\"https://www.labanquepostale.fr/connexion\",\"jean.dupont\",\"s3cr\"\"et\",,"
            "\"https://www.labanquepostale.fr\",\"{1a2b}\",\"1700000000000\",\"1700000000000\","
            "\"1700000000000\"\r\n"
            "\"https://forum.exemple.org:8443\",\"\",\"\",,\"\",\"{3c4d}\",\"1\",\"2\",\"3\"\r\n",
            CsvKind::Firefox,
            { row("www.labanquepostale.fr (jean.dupont)", "s3cr\"et"), row("forum.exemple.org", "") },
            { 2, 3 } },
        { "Chromium, LF, blank line",
            "name,url,username,password,note\n"
            "Banque postale,https://www.labanquepostale.fr/,jean.dupont,\"a,b\",\n"
            "\n"
            ",https://mail.exemple.fr/login,marie,mdp,\"deux\nlignes\"\n",
            CsvKind::Chromium,
            { row("Banque postale (jean.dupont)", "a,b"), row("mail.exemple.fr (marie)", "mdp") }, { 2, 4 } },
        { "KeePassXC, a line break inside a field",
            "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\",\"Last "
            "Modified\","
            "\"Created\"\r\n"
            "\"Root/Banques\",\"Crédit "
            "été\",\"jd\",\"p\r\nq\",\"https://cr.exemple.fr\",\"note\r\nsuite\",\"\","
            "\"0\",\"2024-01-01T00:00:00Z\",\"2024-01-01T00:00:00Z\"\r\n"
            "\"Root\",\"\",\"\",\"\",\"\",\"\",\"\",\"0\",\"\",\"\"\r\n",
            CsvKind::KeePassXC, { row("Crédit été (jd)", "p\r\nq"), row("", "") }, { 2, 3 } },
        { "Bitwarden, notes left out",
            "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_"
            "totp\n"
            "Banques,1,login,Banque postale,,,0,https://www.labanquepostale.fr,jean.dupont,x=1,\n"
            ",,note,Une note,texte,,0,,,,\n"
            ",,login,,,,0,https://app.exemple.com/a?b=c,,\"\",\n",
            CsvKind::Bitwarden, { row("Banque postale (jean.dupont)", "x=1"), row("app.exemple.com", "") },
            { 2, 4 } },
        { "headers matched without regard to case and blanks",
            " URL , Username,PASSWORD\r\nhttps://a.fr,u,p\r\n", CsvKind::Firefox, { row("a.fr (u)", "p") },
            { 2 } },
    };
    for (const FormatCase& c : cases) {
        CsvImport result;
        // messageOf reads the same bytes again only to show why they were refused.
        ASSERT_NO_THROW(result = read(c.bytes)) << c.name << ": " << messageOf(c.bytes);
        EXPECT_EQ(result.kind, c.kind) << c.name;
        EXPECT_EQ(cellsOf(result.entries), c.entries) << c.name;
        std::vector<int> records;
        for (const CsvEntry& entry : result.entries)
            records.push_back(entry.record);
        EXPECT_EQ(records, c.records) << c.name;
    }
}

// Messages are matched by substring. "ligne" counts physical lines, so a short record on the third
// line reports "ligne 3". The never-closed field is 8 << 20 = 8,388,608 bytes long.
TEST(CsvImport, RefusesWhatItCannotRead)
{
    const std::string unknown = "n'est pas un fichier CSV que Kaldrino sait lire";
    const std::string notUtf8 = "n'est pas un texte en UTF-8";
    const std::string firefox = "url,username,password\n";
    const struct {
        const char* name;
        std::string bytes;
        std::string says;
    } cases[] = {
        { "empty", "", unknown },
        { "byte-order mark alone", "\xEF\xBB\xBF", unknown },
        { "another header", "title,login,secret\na,b,c\n", unknown },
        { "Kaldrino's header with a third column", "Description,Mot de passe,x\n", unknown },
        { "a header cut short", "url,username\n", unknown },
        { "an open quote", firefox + "a,b,\"c\nd\n", "mal formé à la ligne 2" },
        { "text after a closing quote", firefox + "a,\"b\"x,c\n", "mal formé à la ligne 2" },
        { "a record too short", firefox + "a,b,c\na,b\n", "mal formé à la ligne 3" },
        { "a record too long", firefox + "a,b,c,d\n", "mal formé à la ligne 2" },
        { "Latin-1, not UTF-8", firefox + "a,b,\xE9t\xE9\n", notUtf8 },
        { "a zero byte", firefox + std::string("a,b,c\0d\n", 8), notUtf8 },
        { "a huge field never closed", firefox + "a,b,\"" + std::string(8 << 20, 'x'),
            "mal formé à la ligne 2" },
    };
    for (const auto& c : cases)
        EXPECT_NE(messageOf(c.bytes).find(c.says), std::string::npos) << c.name << ": " << messageOf(c.bytes);

    // Binary garbage, alone and after a good header, is refused, never read.
    std::mt19937 random(25);
    for (int round = 0; round < 50; ++round) {
        std::string garbage(std::size_t(random() % 4096), '\0');
        for (char& c : garbage)
            c = char(random());
        EXPECT_THROW(read(garbage), KaldrinoError) << "round " << round;
        // The trailing 0xFF never occurs in UTF-8, so this input must be refused even when the
        // garbage is empty.
        EXPECT_THROW(read(firefox + "a,b,c\n" + garbage + "\xFF"), KaldrinoError) << "round " << round;
    }
}

TEST(CsvImport, PlansWhatTheVaultCanKeep)
{
    // The scrambled vault refuses this 256-character password, while the encrypted vault keeps it.
    const QString tooLongForScrambled = QString(256, QLatin1Char('x'));
    // Each "é" is two UTF-8 bytes, so 2049 of them make 4,098 bytes, over the encrypted vault's
    // limit.
    const QString tooLongForEncrypted = QString::fromUtf8("é").repeated(2049); // 4,098 bytes
    const PlainTable table = withHeader({ row("Banque", "1234"), row("Forum", "") });
    const std::vector<CsvEntry> entries {
        { row("Banque", "1234"), 2 }, // in the table
        { row("Banque", "12345"), 3 },
        { row("Forum", ""), 4 }, // in the table, empty password
        { row("银行", "mdp"), 5 },
        { row("Long", ""), 6 },
        { row("Banque", "12345"), 7 }, // earlier in the file
        { row("Très long", ""), 8 },
        { row("Impôts €", "déjà"), 9 },
    };
    std::vector<CsvEntry> withLong = entries;
    // Index 4 is record 6 and index 6 is record 8, so those two records get the long passwords.
    withLong[4].cells[1] = tooLongForScrambled;
    withLong[6].cells[1] = tooLongForEncrypted;

    // The scrambled plan counts three duplicates: records 2 and 4 are already in the table, and
    // record 7 repeats record 3. "银行" is refused in column 0, while "Impôts €" passes.
    const ImportPlan scrambled = PlanImport(table, withLong, false);
    EXPECT_EQ(cellsOf(scrambled.toAdd),
        (std::vector<PlainRow> { row("Banque", "12345"), row("Impôts €", "déjà") }));
    EXPECT_EQ(scrambled.duplicates, 3);
    ASSERT_EQ(scrambled.refused.size(), 3u);
    EXPECT_EQ(scrambled.refused[0].record, 5);
    EXPECT_EQ(scrambled.refused[0].column, 0);
    EXPECT_EQ(scrambled.refused[1].record, 6);
    EXPECT_EQ(scrambled.refused[1].column, 1);
    EXPECT_EQ(scrambled.refused[2].record, 8);

    // With encryption, the CJK description and the 256-character password are accepted. Only
    // record 8's 4,098-byte password, in column 1, is refused.
    const ImportPlan encrypted = PlanImport(table, withLong, true);
    EXPECT_EQ(cellsOf(encrypted.toAdd),
        (std::vector<PlainRow> { row("Banque", "12345"), row("银行", "mdp"),
            { QStringLiteral("Long"), tooLongForScrambled }, row("Impôts €", "déjà") }));
    EXPECT_EQ(encrypted.duplicates, 3);
    ASSERT_EQ(encrypted.refused.size(), 1u);
    EXPECT_EQ(encrypted.refused[0].record, 8);
    EXPECT_EQ(encrypted.refused[0].column, 1);
}

} // namespace
