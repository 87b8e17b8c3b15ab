/*
 * Checks EncodePlainTable and DecodePlainTable, which turn a table of two-text rows into bytes and
 * back. The Bytes helper below builds the same layout by hand. It is a 4-byte little-endian row
 * count, then each cell as a 4-byte little-endian length and its UTF-8. A 0x80 byte and zeros
 * follow, up to a multiple of kSealedTablePadding. Encoding refuses a cell over 4,096 UTF-8 bytes
 * with a KaldrinoError naming the row. Decoding returns no value for bytes that break the layout
 * or the limits.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringEncoder>
#include <cstdint>
#include <string>
#include <vector>

#include "base/kaldrinoerror.h"
#include "vault/plaintable.h"

namespace {

// A failed decode is reported by EXPECT_TRUE and yields an empty table, so the caller's comparison
// fails too instead of the test stopping.
PlainTable decoded(const SecureBytes& bytes)
{
    const std::optional<PlainTable> table = DecodePlainTable(bytes.data(), bytes.size());
    EXPECT_TRUE(table.has_value());
    return table.value_or(PlainTable {});
}

TEST(PlainTable, AnyUnicodeTextComesBackAsItWas)
{
    // 1,024 emoji of four UTF-8 bytes each make 4,096 bytes, exactly the largest cell accepted.
    const QString longest = QString::fromUtf8("😀").repeated(1024); // 4,096 bytes
    const PlainTable tables[] = {
        {},
        { { QStringLiteral("Description"), QStringLiteral("Mot de passe") } },
        {
            { QStringLiteral("Description"), QStringLiteral("Mot de passe") },
            { QString::fromUtf8("impôts — accès"), QString::fromUtf8("clé🔑=\"x\"\n\t") },
            { QString::fromUtf8("银行 密码"), QString::fromUtf8("e\u0301te\u0301") },
            { QString(), QString() },
            { QString::fromUtf8("\uFEFFmarque d'ordre en tête"), QString(QChar(0)) },
            { longest, QString::fromUtf8("ß") },
        },
    };
    // Each table must decode to an equal one, so nothing is normalised, trimmed or dropped, not
    // even a leading U+FEFF or a NUL.
    for (const PlainTable& table : tables) {
        const SecureBytes bytes = EncodePlainTable(table);
        EXPECT_EQ(decoded(bytes), table) << table.size() << " rows";
    }
}

TEST(PlainTable, PaddedToWholeBlocksSoThatSmallTablesLookAlike)
{
    const PlainTable oneRow { { QStringLiteral("Description"), QStringLiteral("Mot de passe") } };
    PlainTable twoRows = oneRow;
    twoRows.push_back({ QStringLiteral("banque"), QStringLiteral("s3cr3t") });
    // One short row and two short rows both encode to exactly one block, so their sizes do not
    // tell them apart.
    EXPECT_EQ(EncodePlainTable(oneRow).size(), kSealedTablePadding);
    EXPECT_EQ(EncodePlainTable(twoRows).size(), kSealedTablePadding);

    // 4 + 2 x (4 + 250) bytes fill one block exactly; the padding then
    // takes a whole block of its own.
    const PlainTable exact { { QString(250, QLatin1Char('a')), QString(250, QLatin1Char('b')) } };
    // 4 + 2 × (4 + 250) is 512, so a block is 512 bytes. The 0x80 marker cannot fit in it, and a
    // second block holds the padding.
    EXPECT_EQ(EncodePlainTable(exact).size(), 2 * kSealedTablePadding);
    EXPECT_EQ(decoded(EncodePlainTable(exact)), exact);
}

TEST(PlainTable, ACellOverTheLimitIsRefusedNamingItsRow)
{
    const PlainTable table {
        { QStringLiteral("Description"), QStringLiteral("Mot de passe") },
        { QStringLiteral("court"), QStringLiteral("court") },
        { QStringLiteral("long"), QString::fromUtf8("é").repeated(2048) + QLatin1Char('x') }, // 4,097 bytes
    };
    try {
        EncodePlainTable(table);
        FAIL() << "encoded";
    } catch (const KaldrinoError& e) {
        // The row named is 2, the third row counting from zero, and 4,096 is written with a
        // no-break space.
        EXPECT_EQ(std::string(e.what()),
            "Le texte de la ligne 2 dépasse 4\u00A0096 octets : raccourcissez-le pour l'enregistrer dans le "
            "tableau chiffré");
    }
}

TEST(PlainTable, CountsTheUtf8ItWritesForAnyUnits)
{
    const char16_t high = 0xD83D;
    const char16_t low = 0xDE00;
    const std::u16string texts[] = {
        u"",
        u"abc",
        u"\u00E9t\u00E9", // two bytes each
        u"\u20AC\u4E00\uFFFF", // three bytes each
        std::u16string { high, low }, // a pair: four bytes
        std::u16string { high }, // alone at the end
        std::u16string { low, high }, // wrong order: two lone ones
        std::u16string { high, high, low, u'x' },
        std::u16string { u'a', low, low, high, low, high },
        std::u16string(300, high) + u"\u00E9",
    };
    // For each text, Utf8Length must match the number of bytes this stateless encoder writes,
    // whatever surrogates the text holds.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    for (const std::u16string& units : texts) {
        const QString text = QString::fromUtf16(units.data(), qsizetype(units.size()));
        const QByteArray written = utf8.encode(text);
        EXPECT_EQ(Utf8Length(text), std::size_t(written.size())) << text.toStdString();

        // A lone surrogate is stored as U+FFFD, as the encoder writes it.
        const PlainTable table { { text, QStringLiteral("x") } };
        const PlainTable back = decoded(EncodePlainTable(table));
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0][0], QString::fromUtf8(written)) << text.toStdString();
    }

    // Units under the limit whose UTF-8 is over it: 1,366 lone surrogates
    // take 4,098 bytes.
    const PlainTable lone { { QString(1366, QChar(high)), QString() } };
    EXPECT_THROW(EncodePlainTable(lone), KaldrinoError);
}

// Bytes laid out by hand: counts and lengths little-endian, then the
// padding (0x80, zeros) up to a whole block.
class Bytes {
public:
    // Appends value as four bytes, lowest first.
    Bytes& count(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
        return *this;
    }
    Bytes& text(const std::string& text)
    {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    Bytes& cell(const std::string& text) { return count(std::uint32_t(text.size())).text(text); }
    // Returns a padded copy, leaving the builder's own bytes unpadded.
    std::vector<unsigned char> padded() const
    {
        std::vector<unsigned char> out = m_bytes;
        out.push_back(0x80);
        while (out.size() % kSealedTablePadding != 0)
            out.push_back(0);
        return out;
    }

private:
    std::vector<unsigned char> m_bytes;
};

TEST(PlainTable, BytesItDidNotMakeAreRefused)
{
    const std::vector<unsigned char> good = Bytes().count(1).cell("a").cell("b").padded();
    ASSERT_TRUE(DecodePlainTable(good.data(), good.size()).has_value());

    std::vector<unsigned char> noMarker = good;
    // good is 4 + (4 + 1) + (4 + 1) = 14 bytes long before its padding, so byte 14 is the 0x80
    // marker.
    noMarker[14] = 0;
    std::vector<unsigned char> dirtyPadding = good;
    dirtyPadding.back() = 1;
    const std::vector<unsigned char> shortBlock(good.begin(), good.end() - 1);
    std::vector<unsigned char> twoBlocks = good;
    // Adding a whole zero block makes the padding run past one block.
    twoBlocks.insert(twoBlocks.end(), kSealedTablePadding, 0);

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        { "empty", {} },
        { "not a whole block", shortBlock },
        { "no padding marker", noMarker },
        { "padding not all zero", dirtyPadding },
        { "padding over a block", twoBlocks },
        { "only padding", Bytes().padded() },
        { "row count cut", Bytes().text("\x01").padded() },
        { "more rows than bytes", Bytes().count(2).cell("a").cell("b").padded() },
        { "row count over the limit", Bytes().count(1000001).padded() },
        { "row count at 4 G", Bytes().count(0xFFFFFFFF).padded() },
        { "cell length past the end", Bytes().count(1).cell("a").count(5).text("b").padded() },
        { "cell over 4,096 bytes", Bytes().count(1).cell("a").cell(std::string(4097, 'b')).padded() },
        { "cell length cut", Bytes().count(1).cell("a").text("\x01").padded() },
        { "invalid UTF-8", Bytes().count(1).cell("a").cell("\xC3\x28").padded() },
        { "UTF-8 of a surrogate", Bytes().count(1).cell("a").cell("\xED\xA0\x80").padded() },
        { "bytes after the last row", Bytes().count(1).cell("a").cell("b").text("c").padded() },
    };
    // None of these byte sequences may decode, not even to a partial table.
    for (const Case& c : cases)
        EXPECT_FALSE(DecodePlainTable(c.bytes.data(), c.bytes.size()).has_value()) << c.name;
}

} // namespace
