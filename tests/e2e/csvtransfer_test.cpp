// The table's way out and way in as a person takes them: the grid's menu,
// the real file dialog, the questions answered; the files and the vault
// are checked afterwards.

#include "filetestutil.h"
#include "printers.h"
#include "testpicture.h"
#include "wholeprogram.h"

namespace {

using namespace captions;

const QString kPictureName = QStringLiteral("Plage.jpg");
const Entry kHeader { QStringLiteral("Description"), QStringLiteral("Mot de passe") };
const Entry kBanque { QStringLiteral("Banque"), QStringLiteral("1234") };

// Firefox's header, CRLF, a byte-order mark, a quote doubled in a password.
const char kFirefoxCsv[]
    = "\xEF\xBB\xBF\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\","
      "\"timeCreated\",\"timeLastUsed\",\"timePasswordChanged\"\r\n"
      "\"https://www.labanquepostale.fr/\",\"jean.dupont\",\"s3\"\"cret\",,\"\",\"{1}\",\"1\",\"1\",\"1\"\r\n"
      "\"https://forum.exemple.org/\",\"\",\"azerty\",,\"\",\"{2}\",\"1\",\"1\",\"1\"\r\n";

// Each case seeds the vault with the single Banque entry behind the test picture's click details,
// on a 1024 x 768 display; the program starts only when a test opens the table menu.
class CsvTransferRun : public WholeProgram {
protected:
    // Opens the table, then the grid's menu on a cell: its last items are
    // "Exporter..." and "Importer...".
    QString openTableMenu()
    {
        startProgram();
        answerMessage(kInformation, QStringLiteral("message"));
        clickSecret(detailsOnScreen(), QStringLiteral("verify"));
        const QString table = display().waitForWindow(kTable);
        // Button 3 is the right button, and the click is at the centre of cell (0, 1) offset by
        // the window's top-left corner, which opens the grid's context menu there.
        display().click(display().geometry(table).topLeft() + tablewindow::cell(0, 1).center(), 3);
        return table;
    }

    void SetUp() override
    {
        WholeProgram::SetUp();
        startDisplay(QSize(1024, 768));
        makeTestPicture(appDir() + kPictureName);
        seedVault(vaultFile(), kPictureName, picturesDir(), detailsInShownPicture(), { kBanque });
    }
};

} // namespace

TEST_F(CsvTransferRun, AFirefoxExportImportedThroughTheDialogLandsInTheVault)
{
    const QString csv = picturesDir() + QStringLiteral("logins.csv");
    ASSERT_TRUE(writeBytes(csv, kFirefoxCsv));

    const QString table = openTableMenu();
    // With no item highlighted, one Up lands on the menu's last item, "Importer...", and two land
    // on "Exporter...".
    display().key(QStringLiteral("Up"));
    shot(QStringLiteral("menu"));
    display().key(QStringLiteral("Return"));
    const QString dialog = display().waitForWindow(QStringLiteral("Importer des mots de passe"));
    display().focus(dialog);
    // The path is typed into the focused dialog's file name field, and Return accepts it.
    display().type(csv);
    shot(QStringLiteral("file-dialog"));
    display().key(QStringLiteral("Return"));
    display().waitUntilGone(dialog);
    // The import ends with a confirmation that gives the counts, which is answered before the
    // table is used again.
    answerMessage(kConfirmation, QStringLiteral("counts"));
    shot(QStringLiteral("imported"));

    // Closing through the table's own button ends the program, which saves the table to the vault
    // before readVault looks at it.
    display().clickIn(table, tablewindow::kClose);
    expectProgramEnds();
    const VaultContents saved = readVault(vaultFile());
    // Banque stays first. A description is the URL's host plus the username in parentheses when
    // one is given, so the forum row is the host alone, and the CSV's doubled quote becomes a
    // single quote in the password.
    const std::vector<Entry> expected { kHeader, kBanque,
        { QStringLiteral("www.labanquepostale.fr (jean.dupont)"), QStringLiteral("s3\"cret") },
        { QStringLiteral("forum.exemple.org"), QStringLiteral("azerty") } };
    EXPECT_EQ(saved.table, expected);
}

TEST_F(CsvTransferRun, AnExportReadsBackAsTheTable)
{
    const QString csv = picturesDir() + QStringLiteral("export.csv");

    const QString table = openTableMenu();
    display().key(QStringLiteral("Up"));
    display().key(QStringLiteral("Up"));
    display().key(QStringLiteral("Return"));
    // The export first shows a warning, and alt+o answers it before the file dialog opens.
    answerMessage(kWarning, QStringLiteral("warning"), QStringLiteral("alt+o"));
    const QString dialog = display().waitForWindow(QStringLiteral("Exporter le tableau"));
    display().focus(dialog);
    display().type(csv);
    display().key(QStringLiteral("Return"));
    display().waitUntilGone(dialog);
    shot(QStringLiteral("exported"));
    display().clickIn(table, tablewindow::kClose);
    expectProgramEnds();

    // Every field is quoted and every line ends in CRLF, the header included, with no byte-order
    // mark.
    EXPECT_EQ(readBytes(csv), "\"Description\",\"Mot de passe\"\r\n\"Banque\",\"1234\"\r\n");
    // Only the file's owner may read or write the exported file.
    EXPECT_EQ(fileMode(csv), mode_t(0600));
}
