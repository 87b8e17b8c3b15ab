// The encrypted vault as a person uses it: five clicks recorded and
// tested, the box ticked, the recovery code copied and typed again, an
// entry added; then the file alone gives the password away in no form, the
// clicks open it, wrong clicks change nothing, and the recovery code opens
// it too.

#include <QFile>

#include "filetestutil.h"
#include "printers.h"
#include "testpicture.h"
#include "vault/encryptdecrypt.h"
#include "vault/inifile.h"
#include "vault/sealedsection.h"
#include "vault/sealedvault.h"
#include "vault/vaultlayout.h"
#include "wholeprogram.h"
#include "windowmanager.h"

namespace {

using namespace captions;

const QString kRecovery = QStringLiteral("Code de secours");
const QString kPassword = QStringLiteral("Zorglub42!");
constexpr QRect kEncryptBox(40, 370, 20, 17);

class EncryptedVault : public WholeProgram {
protected:
    // The four details of the test picture and the first one's neighbour,
    // in the shown picture's pixels and on the screen.
    std::vector<QPoint> clicksInPicture() const
    {
        std::vector<QPoint> points = detailsInShownPicture();
        points.push_back((points[0] + points[1]) / 2);
        return points;
    }
    std::vector<QPoint> clicksOnScreen() const
    {
        std::vector<QPoint> points = detailsOnScreen();
        points.push_back((points[0] + points[1]) / 2);
        return points;
    }

    // The first run, to the table window: the picture, five clicks
    // recorded and tested, the box, OK, the recovery code. Returns the code.
    QString encryptAtTheFirstSetup(const QString& picture)
    {
        using namespace setupdialog;
        const QString dialog = display().waitForWindow(kSetup, std::chrono::seconds(30));
        display().clickIn(dialog, kBrowse);
        const QString chooser = display().waitForWindow(kChooser);
        display().focus(chooser);
        display().type(picture);
        display().key(QStringLiteral("Return"));
        display().waitUntilGone(chooser);

        display().clickIn(dialog, kRecord);
        answerMessage(kInformation, QStringLiteral("record-message"));
        clickSecret(clicksOnScreen(), QStringLiteral("record"));
        display().clickIn(dialog, kTest);
        answerMessage(kInformation, QStringLiteral("test-message"));
        clickSecret(clicksOnScreen(), QStringLiteral("test"));
        answerMessage(kInformation, QStringLiteral("test-passed"));

        display().clickIn(dialog, kEncryptBox);
        shot(QStringLiteral("box-ticked"));
        display().clickIn(dialog, kOk);
        const QString codeWindow = display().waitForWindow(kRecovery, std::chrono::seconds(30));
        shot(QStringLiteral("recovery-code"));
        display().focus(codeWindow);
        display().key(QStringLiteral("ctrl+c"));
        const QString code
            = display().run(QStringLiteral("xclip"), { "-o", "-selection", "clipboard" }).trimmed();
        EXPECT_EQ(code.size(), 29) << code.toStdString();
        display().key(QStringLiteral("Tab"));
        display().key(QStringLiteral("ctrl+v"));
        shot(QStringLiteral("recovery-code-typed"));
        display().key(QStringLiteral("Return"));
        display().waitUntilGone(codeWindow);
        answerMessage(kWarning, QStringLiteral("old-copies-warning"));
        return code;
    }
};

// The same first setup under a window manager that frames every window.
class EncryptedVaultUnderOpenbox : public EncryptedVault {
protected:
    void TearDown() override
    {
        m_manager.reset();
        EncryptedVault::TearDown();
    }
    void startWindowManager() { m_manager = std::make_unique<WindowManager>(display()); }

private:
    std::unique_ptr<WindowManager> m_manager;
};

} // namespace

TEST_F(EncryptedVault, TheClicksOrTheRecoveryCodeOpenWhatTheFileAloneDoesNot)
{
    startDisplay(QSize(1024, 768));
    const QString picture = picturesDir() + QStringLiteral("Plage.jpg");
    makeTestPicture(picture);

    startProgram();
    const QString code = encryptAtTheFirstSetup(picture);
    QString table = display().waitForWindow(kTable);
    addEntries(table, 1, { { QStringLiteral("Banque"), kPassword } });
    display().clickIn(table, tablewindow::kClose);
    expectProgramEnds();

    // The file: the encrypted section, no scrambled one, no password in
    // clear, scrambled or base64.
    const std::string bytes = readBytes(vaultFile());
    for (const std::string& form : { kPassword.toStdString(), EncryptText(kPassword.toStdString()),
             kPassword.toUtf8().toBase64().toStdString(), std::string("Zorglub") }) {
        EXPECT_EQ(bytes.find(form), std::string::npos) << form;
    }
    EXPECT_EQ(bytes.find("[" + vault::SecretSection() + "]"), std::string::npos);
    // The version kept beside it is a copy of the encrypted file too.
    const QString version = vaultFile() + QStringLiteral(".1");
    EXPECT_TRUE(HasSealedSection(TIniFile(version)));
    EXPECT_EQ(readBytes(version).find("[" + vault::SecretSection() + "]"), std::string::npos);
    const SealedHeader header = ReadSealedSection(TIniFile(vaultFile()));
    const std::optional<SealedVault> opened = SealedVault::unlockWithClicks(header, clicksInPicture());
    ASSERT_TRUE(opened);
    const PlainTable rows = opened->openTable(header);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], (PlainRow { QStringLiteral("Banque"), kPassword }));

    // The clicks open it.
    startProgram();
    answerMessage(kInformation, QStringLiteral("message"));
    clickSecret(clicksOnScreen(), QStringLiteral("verify"));
    table = display().waitForWindow(kTable, std::chrono::seconds(30));
    shot(QStringLiteral("table-opened"));
    display().clickIn(table, tablewindow::kClose);
    expectProgramEnds();

    // Wrong clicks: refused, no second try, no recovery code; the file as
    // it was, byte for byte.
    const std::string before = readBytes(vaultFile());
    std::vector<QPoint> wrong = clicksOnScreen();
    wrong[3] += QPoint(12, 0);
    startProgram();
    answerMessage(kInformation, QStringLiteral("message-wrong"));
    clickSecret(wrong, QStringLiteral("verify-wrong"));
    answerMessage(kConfirmation, QStringLiteral("try-again-question"), QStringLiteral("alt+n"));
    answerMessage(kConfirmation, QStringLiteral("recovery-question"), QStringLiteral("alt+n"));
    expectProgramEnds();
    EXPECT_EQ(readBytes(vaultFile()), before);

    // The recovery code opens it, then the setup dialog for new clicks;
    // its Quit keeps the vault as it was.
    startProgram();
    answerMessage(kInformation, QStringLiteral("message-forgotten"));
    clickSecret(wrong, QStringLiteral("verify-forgotten"));
    answerMessage(kConfirmation, QStringLiteral("try-again-forgotten"), QStringLiteral("alt+n"));
    answerMessage(kConfirmation, QStringLiteral("recovery-wanted"), QStringLiteral("alt+o"));
    const QString entry = display().waitForWindow(kRecovery);
    display().focus(entry);
    display().type(code.toLower());
    shot(QStringLiteral("recovery-code-entered"));
    display().key(QStringLiteral("Return"));
    const QString setup = display().waitForWindow(kSetup, std::chrono::seconds(30));
    shot(QStringLiteral("setup-after-recovery"));
    display().clickIn(setup, setupdialog::kQuit);
    answerMessage(kConfirmation, QStringLiteral("quit-question"), QStringLiteral("alt+o"));
    expectProgramEnds();
    EXPECT_EQ(readBytes(vaultFile()), before);
}

TEST_F(EncryptedVaultUnderOpenbox, TheRecoveryCodeWindowWorksThroughTheManagersFrames)
{
    startDisplay(QSize(1024, 768));
    startWindowManager();
    const QString picture = picturesDir() + QStringLiteral("Plage.jpg");
    makeTestPicture(picture);

    startProgram();
    encryptAtTheFirstSetup(picture);
    const QString table = display().waitForWindow(kTable);
    display().clickIn(table, tablewindow::kClose);
    expectProgramEnds();

    const TIniFile ini(vaultFile());
    EXPECT_TRUE(HasSealedSection(ini));
    EXPECT_FALSE(ini.SectionHasKeys(vault::SecretSection()));
}
