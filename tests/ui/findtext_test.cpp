// Find as you type: which descriptions the find field's text finds.

#include <gtest/gtest.h>

#include "ui/findtext.h"

namespace {

TEST(FindText, MatchesIgnoringCaseAndAccents)
{
    struct {
        const char* description;
        const char* text;
        bool found;
    } cases[] = {
        { "Banque Été", "banque", true },
        { "Banque Été", "ete", true },
        { "Banque Été", "ÉTÉ", true },
        { "Banque ete", "Été", true },
        { "Banque Été", "que é", true },
        { "Banque Été", "banques", false },
        { "Impôts", "IMPOTS", true },
        { "Noël à Zürich", "noel a zurich", true },
        { "Ça va", "ca", true },
        { "Caisse", "ç", true }, // an accent typed is ignored too
        // Windows-1252 letters beyond Latin-1.
        { "Šárka", "sarka", true },
        { "Ževana", "ZEV", true },
        { "Ÿvette", "yvette", true },
        { "Œuvres", "oeuvre", true },
        { "cœur", "COEUR", true },
        { "Ætna", "aet", true },
        { "Straße", "strasse", true },
        { "Ørsted", "orsted", true },
        { "Ñandú", "nandu", true },
        // Empty text finds everything, empty descriptions included.
        { "Banque", "", true },
        { "", "", true },
        { "", "a", false },
        { "abc", "abcd", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindMatches(QString::fromUtf8(c.description), QString::fromUtf8(c.text)), c.found)
            << '"' << c.text << "\" in \"" << c.description << '"';
    }
}

} // namespace
