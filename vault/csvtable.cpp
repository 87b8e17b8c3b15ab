/*
 * Turns the password table into CSV for export and reads CSV exports back as entries to import.
 * Export writes a fixed two-column header, then every row after row 0 as quoted UTF-8 fields.
 * Import drops a leading byte-order mark, matches the header against five known layouts, and turns
 * each login record into a description and a password, throwing KaldrinoError on malformed or
 * unreadable input. PlanImport then sorts those entries against the table into additions,
 * duplicates and refused cells.
 */
#include "vault/csvtable.h"

#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <array>
#include <set>
#include <string_view>
#include <utility>

#include "base/cp1252.h"
#include "base/kaldrinoerror.h"
#include "vault/encryptdecrypt.h"

namespace {

const PlainRow kHeader { QStringLiteral("Description"), QStringLiteral("Mot de passe") };

// Past any apostrophes, the first character starts a formula in a
// spreadsheet program.
bool looksLikeFormula(const QString& text)
{
    // Leading apostrophes are skipped, so text that is already escaped, such as "'=A1", still
    // counts as a formula and gains one more apostrophe on export ("''=A1"); unescapeFormula
    // removes exactly one on import, which gives "'=A1" back.
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char('\''))
        ++i;
    return i < text.size() && QStringView(u"=+-@").contains(text[i]);
}

void appendField(std::string& out, const QString& text)
{
    const QByteArray utf8 = (looksLikeFormula(text) ? QLatin1Char('\'') + text : text).toUtf8();
    out += '"';
    // Every field is quoted and each inner quote is doubled, so commas and line breaks inside a
    // description survive. Copying the UTF-8 bytes one by one keeps multibyte characters intact,
    // since no byte of one equals '"'.
    for (char c : utf8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

[[noreturn]] void refuse(const QString& message)
{
    throw KaldrinoError(message.toStdString());
}

[[noreturn]] void malformed(int record)
{
    refuse(QStringLiteral("Ce fichier CSV est mal formé à la ligne %1.").arg(record));
}

// One record of RFC 4180 from pos, which it moves past the record's end;
// false when nothing is left. A quote inside an unquoted field is kept as
// it is, as spreadsheet programs do.
bool readRecord(std::string_view data, std::size_t& pos, int record, std::vector<std::string>& fields)
{
    fields.clear();
    if (pos >= data.size())
        return false;
    for (;;) {
        std::string field;
        if (data[pos] == '"') {
            ++pos;
            for (;;) {
                // A doubled quote stands for one quote and reading goes on; a lone quote ends the
                // field. A missing closing quote makes the record malformed.
                const std::size_t quote = data.find('"', pos);
                if (quote == std::string_view::npos)
                    malformed(record);
                field.append(data.substr(pos, quote - pos));
                pos = quote + 1;
                if (pos < data.size() && data[pos] == '"') {
                    field += '"';
                    ++pos;
                    continue;
                }
                break;
            }
        } else {
            const std::size_t end = std::min(data.find_first_of(",\r\n", pos), data.size());
            field.assign(data.substr(pos, end - pos));
            pos = end;
        }
        fields.push_back(std::move(field));
        if (pos >= data.size())
            return true;
        switch (data[pos]) {
        case ',':
            ++pos;
            // A comma at the very end of the data still opens a last, empty field: "a," gives two
            // fields.
            if (pos == data.size()) {
                fields.emplace_back();
                return true;
            }
            continue;
        case '\r':
            pos += (pos + 1 < data.size() && data[pos + 1] == '\n') ? 2 : 1;
            return true;
        case '\n':
            ++pos;
            return true;
        default: // text after a closing quote
            malformed(record);
        }
    }
}

QString decodeField(const std::string& bytes)
{
    // A field may begin with U+FEFF as any other character: only the file's
    // own mark, before the header, is not text.
    QStringDecoder utf8(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (utf8.hasError() || text.contains(QChar(0)))
        refuse(QStringLiteral("Ce fichier n'est pas un texte en UTF-8 : ce n'est pas un fichier CSV que "
                              "Kaldrino sait lire."));
    return text;
}

struct Layout {
    CsvKind kind;
    std::vector<const char16_t*> header; // the first columns, in order
    int title, user, password, url, type; // column indices, -1 when none
};

const std::array<Layout, 5>& layouts()
{
    static const std::array<Layout, 5> known { {
        { CsvKind::Kaldrino, { u"Description", u"Mot de passe" }, 0, -1, 1, -1, -1 },
        { CsvKind::Firefox, { u"url", u"username", u"password" }, -1, 1, 2, 0, -1 },
        { CsvKind::Chromium, { u"name", u"url", u"username", u"password" }, 0, 2, 3, 1, -1 },
        { CsvKind::KeePassXC, { u"Group", u"Title", u"Username", u"Password", u"URL", u"Notes" }, 1, 2, 3, 4,
            -1 },
        { CsvKind::Bitwarden,
            { u"folder", u"favorite", u"type", u"name", u"notes", u"fields", u"reprompt", u"login_uri",
                u"login_username", u"login_password", u"login_totp" },
            3, 8, 9, 7, 2 },
    } };
    return known;
}

const Layout* recognise(const std::vector<QString>& header)
{
    // Layouts are tried in order, and the first whose leading column names match (trimmed,
    // ignoring case) wins.
    for (const Layout& layout : layouts()) {
        // Kaldrino's own file has exactly its two columns; the others may
        // grow new columns at the end from one version to the next.
        if (header.size() < layout.header.size()
            || (layout.kind == CsvKind::Kaldrino && header.size() != layout.header.size()))
            continue;
        const bool same = std::equal(layout.header.begin(), layout.header.end(), header.begin(),
            [](const char16_t* name, const QString& column) {
                return column.trimmed().compare(QStringView(name), Qt::CaseInsensitive) == 0;
            });
        if (same)
            return &layout;
    }
    return nullptr;
}

QString unescapeFormula(const QString& text)
{
    return text.startsWith(QLatin1Char('\'')) && looksLikeFormula(text) ? text.mid(1) : text;
}

// "title (user name)", the address's host standing in for a missing title.
QString describe(const QString& title, const QString& user, const QString& url)
{
    // Title "Bank" with user "ann" gives "Bank (ann)"; with no user it gives "Bank"; with no
    // title, the address's host stands in, or the whole trimmed address when QUrl finds no host;
    // with neither a title nor an address it gives "ann".
    QString name = title.trimmed();
    if (name.isEmpty()) {
        const QString address = url.trimmed();
        const QString host = QUrl(address).host();
        name = host.isEmpty() ? address : host;
    }
    const QString login = user.trimmed();
    if (login.isEmpty())
        return name;
    if (name.isEmpty())
        return login;
    return name + QStringLiteral(" (") + login + QLatin1Char(')');
}

} // namespace

std::string TableToCsv(const PlainTable& table)
{
    std::string out;
    const auto appendRecord = [&out](const PlainRow& row) {
        appendField(out, row[0]);
        out += ',';
        appendField(out, row[1]);
        out += "\r\n";
    };
    // Table row 0 is skipped and rows 1 onward are written after the header, so an empty table
    // still yields the header line.
    appendRecord(kHeader);
    for (std::size_t row = 1; row < table.size(); ++row)
        appendRecord(table[row]);
    return out;
}

CsvImport ReadCsvEntries(QByteArrayView bytes)
{
    std::string_view data(bytes.data(), std::size_t(bytes.size()));
    if (data.substr(0, 3) == "\xEF\xBB\xBF")
        data.remove_prefix(3);

    std::size_t pos = 0;
    std::vector<std::string> fields;
    std::vector<QString> header;
    // An empty file gives an empty header, which no layout matches, so it is refused as
    // unrecognised.
    if (readRecord(data, pos, 1, fields))
        for (const std::string& field : fields)
            header.push_back(decodeField(field));
    const Layout* layout = recognise(header);
    if (!layout)
        refuse(QStringLiteral("Ce fichier n'est pas un fichier CSV que Kaldrino sait lire : sa première "
                              "ligne n'est pas celle d'un export de Kaldrino, de Firefox, d'un navigateur "
                              "Chromium (Chrome, Edge...), de KeePassXC ou de Bitwarden."));

    CsvImport result;
    result.kind = layout->kind;
    // An index of -1 means the layout has no such column and gives empty text. The other indices
    // are in range because the check below rejects any record whose field count differs from the
    // header's, and that count is at least the layout's.
    const auto column = [&fields](int index) { return index < 0 ? QString() : decodeField(fields[index]); };
    // Records are numbered from 2, the header being 1, so errors name the record; a quoted field
    // spanning lines still counts as one record.
    for (int record = 2; readRecord(data, pos, record, fields); ++record) {
        // A blank line is no entry.
        if (fields.size() == 1 && fields[0].empty())
            continue;
        if (fields.size() != header.size())
            malformed(record);
        // Only Bitwarden's layout has a type column.
        if (layout->type >= 0 && column(layout->type).trimmed() != QLatin1String("login"))
            continue; // notes, cards and identities hold no password
        if (result.entries.size() == kMaxSealedRows)
            refuse(QStringLiteral("Ce fichier contient plus de %1 entrées.").arg(kMaxSealedRows));
        CsvEntry entry;
        entry.record = record;
        if (layout->kind == CsvKind::Kaldrino) {
            entry.cells = { unescapeFormula(column(0)), unescapeFormula(column(1)) };
        } else {
            entry.cells = { describe(column(layout->title), column(layout->user), column(layout->url)),
                column(layout->password) };
        }
        result.entries.push_back(std::move(entry));
    }
    return result;
}

ImportPlan PlanImport(const PlainTable& table, const std::vector<CsvEntry>& entries, bool encrypted)
{
    // What the vault can keep: when encrypted, a cell of at most kMaxSealedCellBytes in UTF-8;
    // otherwise at most vault::kLongestText UTF-16 units, each passing isCp1252Representable.
    const auto keeps = [encrypted](const QString& text) {
        if (encrypted)
            return std::size_t(text.toUtf8().size()) <= kMaxSealedCellBytes;
        return text.size() <= vault::kLongestText
            && std::all_of(text.begin(), text.end(), isCp1252Representable);
    };
    // Seeding the set with the existing rows makes an entry equal in both cells to a table row, or
    // to an earlier entry of the same file, a duplicate. An entry is inserted before its cells are
    // checked, so even a refused entry marks later copies as duplicates.
    std::set<std::pair<QString, QString>> seen;
    for (std::size_t row = 1; row < table.size(); ++row)
        seen.emplace(table[row][0], table[row][1]);

    ImportPlan plan;
    for (const CsvEntry& entry : entries) {
        if (!seen.emplace(entry.cells[0], entry.cells[1]).second) {
            ++plan.duplicates;
            continue;
        }
        bool kept = true;
        // Both columns are tested, so each refused cell is reported with its record and column;
        // the entry is added only when both pass.
        for (int column = 0; column < 2; ++column) {
            if (!keeps(entry.cells[std::size_t(column)])) {
                plan.refused.push_back({ entry.record, column });
                kept = false;
            }
        }
        if (kept)
            plan.toAdd.push_back(entry);
    }
    return plan;
}
