#include "vault/csvtable.h"

namespace {

const PlainRow kHeader { QStringLiteral("Description"), QStringLiteral("Mot de passe") };

// Past any apostrophes, the first character starts a formula in a
// spreadsheet program.
bool looksLikeFormula(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char('\''))
        ++i;
    return i < text.size() && QStringView(u"=+-@").contains(text[i]);
}

void appendField(std::string& out, const QString& text)
{
    const QByteArray utf8 = (looksLikeFormula(text) ? QLatin1Char('\'') + text : text).toUtf8();
    out += '"';
    for (char c : utf8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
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
    appendRecord(kHeader);
    for (std::size_t row = 1; row < table.size(); ++row)
        appendRecord(table[row]);
    return out;
}
