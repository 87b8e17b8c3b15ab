#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "vault/csvtable.h"

namespace {

PlainRow row(const char* description, const char* password)
{
    return { QString::fromUtf8(description), QString::fromUtf8(password) };
}

PlainTable withHeader(std::vector<PlainRow> entries)
{
    PlainTable table { row("Description", "Mot de passe") };
    table.insert(table.end(), entries.begin(), entries.end());
    return table;
}

const std::string kExportHeader = "\"Description\",\"Mot de passe\"\r\n";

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
    };
    for (const auto& c : cases) {
        const std::string expected = kExportHeader + c.line + "\r\n";
        EXPECT_EQ(TableToCsv(withHeader({ c.cells })), expected) << c.name;
    }
    EXPECT_EQ(TableToCsv(withHeader({})), kExportHeader) << "a table of its header alone";
}

} // namespace
