// The table window's everyday tools: the find field, masked passwords, the
// password generator, and pastes the vault cannot keep whole.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPushButton>
#include <array>
#include <memory>
#include <vector>

#include "base/cp1252.h"
#include "contextmenudriver.h"
#include "grid/stringgrid.h"
#include "memorytable.h"
#include "shell/messagebox.h"
#include "tempdir.h"
#include "ui/findfield.h"
#include "ui/mainform.h"
#include "vault/inifile.h"
#include "vault/passwordgenerator.h"
#include "vault/recoverycode.h"
#include "vault/sealedvault.h"
#include "vault/vaultlayout.h"
#include "windowdriver.h"

namespace {

using Entries = std::vector<MemoryTable::Entry>;

// A paint device that keeps every text drawn on it and draws nothing.
class TextRecorder : public QPaintDevice {
public:
    // The size is handed back through metric(), so a widget rendered here lays itself out at that
    // size; rendering the grid at its own size draws the same cells that are on screen.
    explicit TextRecorder(QSize size)
        : m_size(size)
    {
    }
    // m_engine is mutable so this const override can return a non-const pointer, and any QPainter
    // begun on the recorder draws through that one Engine.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    // Every string drawn so far, in drawing order; it keeps growing if the same recorder is
    // rendered to more than once.
    const QStringList& texts() const { return m_engine.texts; }

protected:
    // Fixed values (32-bit depth, 96 DPI, ratio 1) make the layout the same whatever screen the
    // tests run on; any other metric goes to QPaintDevice.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this metric as the pixel ratio times devicePixelRatioFScale(); with a
            // ratio of 1 that is the scale itself.
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    // Declaring every feature keeps QPainter from emulating any of them, so text arrives here as
    // text items rather than as other draw calls.
    class Engine : public QPaintEngine {
    public:
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }
        // begin() must succeed or QPainter draws nothing at all, and then no text would be
        // recorded.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override { }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawPath(const QPainterPath&) override { }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        // The only call that keeps anything: the plain text of each item, so a masked cell shows
        // up exactly as painted.
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
    };
    QSize m_size;
    mutable Engine m_engine;
};

// The window on a fresh folder, past the gate, with the given entries.
// Message boxes are recorded and answered with `answer`.
class ToolsTest : public ::testing::Test {
protected:
    // Each box is recorded in the order shown and answered with whatever `answer` holds at that
    // moment, so a test can change the answer between steps.
    void SetUp() override
    {
        setMessageSeamForTesting([this](const MessageRecord& message) {
            messages.push_back(message);
            return answer;
        });
    }

    // Clears the seam so a later test never calls a lambda bound to this fixture after it is
    // destroyed.
    void TearDown() override { setMessageSeamForTesting({}); }

    // Fills the grid directly instead of reading a vault file: row 0 is the header, so entry i
    // goes to row i+1 (two entries give a row count of 3). Setting AccessGranted skips the gate,
    // and IniPath points saves into the temporary folder. The entries hold Windows-1252 bytes,
    // hence fromCp1252.
    void openWindow(const Entries& entries)
    {
        form = std::make_unique<TMainForm>(folder.path());
        form->Fields.AccessGranted = true;
        form->Fields.IniPath = folder.file(QStringLiteral("kaldrino.ini"));
        StringGrid& grid = *form->Grille;
        grid.setRowCount(int(entries.size()) + 1);
        for (int r = 0; r < int(entries.size()); ++r) {
            grid.setCell(0, r + 1, fromCp1252(entries[size_t(r)].first));
            grid.setCell(1, r + 1, fromCp1252(entries[size_t(r)].second));
        }
        form->show();
        form->activateWindow();
        // Keys and mouse clicks go only to the active window; an ASSERT here returns only from
        // this helper, not from the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        grid.setFocus();
    }

    StringGrid& grid() { return *form->Grille; }

    // Reads the file back from disk, so a check sees what a save really wrote, not what the grid
    // shows.
    Entries storedEntries() const
    {
        MemoryTable table;
        LoadTable(folder.file(QStringLiteral("kaldrino.ini")), table);
        return table.entries();
    }

    // Data rows start at 1; a row the find field hides is left out, so the result lists the rows
    // found.
    std::vector<int> shownRows()
    {
        std::vector<int> rows;
        for (int r = 1; r < grid().rowCount(); ++r) {
            if (grid().isRowShown(r))
                rows.push_back(r);
        }
        return rows;
    }

    TestFolder folder;
    std::unique_ptr<TMainForm> form;
    std::vector<MessageRecord> messages;
    MsgResult answer = MsgResult::Yes;
};

// ---- Find as you type

TEST_F(ToolsTest, FindFieldFiltersByDescriptionAndHandsOverToTheGrid)
{
    // Descriptions "Compte 1" to "Compte 40"; index 29 is grid row 30 and index 34 is row 35.
    Entries entries;
    for (int i = 1; i <= 40; ++i)
        entries.emplace_back("Compte " + std::to_string(i), "m" + std::to_string(i));
    // Stored as Windows-1252 bytes like every other entry, so it goes through the same conversion
    // when the window is opened.
    entries[29].first = toCp1252(QStringLiteral("Banque Été"));
    entries[34].first = "banque en ligne";
    openWindow(entries);

    EXPECT_EQ(form->Edit1->placeholderText(), QStringLiteral("Rechercher (Ctrl+F)"));
    // Text is put in beforehand so that Ctrl+F can be seen to select it.
    form->Edit1->setText(QStringLiteral("ancienne"));
    pressKey(grid(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->Edit1);
    EXPECT_EQ(form->Edit1->selectedText(), QStringLiteral("ancienne")) << "Ctrl+F selects the text";

    // The typed text replaces the selected "ancienne". "BANQUE" matches "Banque Été" and "banque
    // en ligne" without regard to case, so only rows 30 and 35 stay shown.
    typeText(grid(), QStringLiteral("BANQUE"));
    EXPECT_EQ(shownRows(), (std::vector<int> { 30, 35 }));
    // Down in the find field hands focus to the grid, on the first row found (30) rather than on
    // row 1.
    pressKey(grid(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), &grid());
    EXPECT_EQ(grid().row(), 30);
    // A current row is shown, so deletion is offered.
    EXPECT_TRUE(form->Button3->isEnabled());

    // Accents aside, with each key.
    form->Edit1->setFocus();
    form->Edit1->selectAll();
    // "ete" still finds "Été": the match ignores accents, and the filter follows each key as it is
    // typed.
    typeText(grid(), QStringLiteral("ete"));
    EXPECT_EQ(shownRows(), (std::vector<int> { 30 }));
    pressKey(grid(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), &grid());
    EXPECT_EQ(grid().row(), 30);

    // Nothing found: nothing to delete.
    form->Edit1->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(shownRows().empty());
    // With no row shown there is no current row to delete.
    EXPECT_FALSE(form->Button3->isEnabled());

    form->Edit1->setFocus();
    // Escape in the find field empties it, and all 40 rows come back.
    pressKey(grid(), Qt::Key_Escape);
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    EXPECT_EQ(shownRows().size(), 40u);
}

// Edits, a sort, a delete and "Ajouter" while a find is on: each save holds
// every row, found or not, in the table's order.
TEST_F(ToolsTest, WhileFindingEverySaveWritesEveryRow)
{
    // Rows 1 to 5 in this order; rows 1, 3 and 5 contain "banque".
    openWindow({ { "Banque", "b1" }, { "Impots", "i1" }, { "banque pro", "b2" }, { "Zoo", "z1" },
        { "Abc banque", "b3" } });
    form->Edit1->setText(QStringLiteral("banque"));
    ASSERT_EQ(shownRows(), (std::vector<int> { 1, 3, 5 }));

    // An edit in a row found, then a sort by password, descending.
    grid().setFocus();
    // Column 1 is the password; typing over "b2" in row 3 and pressing Return makes it "X".
    grid().setRow(3);
    grid().setCol(1);
    typeText(grid(), QStringLiteral("X"));
    pressKey(grid(), Qt::Key_Return);
    // Two clicks give a descending order by password: z1, i1, b3, b1, X. Upper-case "X" sorts
    // below every lower-case value here, so it comes last.
    clickHeader(grid(), 1);
    clickHeader(grid(), 1);
    form->SaveTable();
    Entries expected { { "Zoo", "z1" }, { "Impots", "i1" }, { "Abc banque", "b3" }, { "Banque", "b1" },
        { "banque pro", "X" } };
    EXPECT_EQ(storedEntries(), expected);
    // The filter follows the rows through the sort: the three "banque" entries are now rows 3, 4
    // and 5.
    EXPECT_EQ(shownRows(), (std::vector<int> { 3, 4, 5 }));

    // Delete asks about the row shown and current, and removes it alone.
    grid().setRow(4);
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Voulez-vous vraiment supprimer Banque (b1) ?"));
    // The file is checked with no SaveTable call, so the deletion is saved as it happens, and only
    // that entry goes.
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(storedEntries(), expected);
    EXPECT_TRUE(grid().isRowShown(grid().row()));

    // "Ajouter" shows every row again, and the new one is current.
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    EXPECT_EQ(shownRows().size(), 5u);
    EXPECT_EQ(grid().row(), 5);
    expected.emplace_back("", "");
    EXPECT_EQ(storedEntries(), expected);
}

// ---- Masked passwords

TEST_F(ToolsTest, MaskedPasswordsNeverReachThePainter)
{
    // None of these characters occurs in the other texts the grid paints, so finding any one of
    // them in a drawn string means the password leaked.
    const QString password = QStringLiteral("7#%QZ!9");
    openWindow({ { "Banque", toCp1252(password) }, { "Poste", "" } });
    // A fresh recorder each time, so each call returns only the texts of that one render.
    const auto drawn = [this] {
        TextRecorder recorder(grid().size());
        grid().render(&recorder);
        return recorder.texts();
    };
    // Without this check the loop below would also pass if the recorder saw no text at all.
    ASSERT_TRUE(drawn().contains(password)) << "the recorder sees the cells' texts";

    pressKey(grid(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(form->MaskPasswordsAction->isChecked());
    const QStringList texts = drawn();
    // Both the seven-character password and the empty one are drawn as the same eight bullets.
    EXPECT_EQ(texts.count(QStringLiteral("••••••••")), 2) << "an empty password is masked too";
    EXPECT_TRUE(texts.contains(QStringLiteral("Banque")));
    for (const QString& text : texts) {
        for (QChar c : password)
            EXPECT_FALSE(text.contains(c)) << "drawn: " << text.toStdString();
    }
}

TEST_F(ToolsTest, MaskedPasswordsAreEditedCopiedAndSortedByTheirText)
{
    openWindow({ { "Banque", "zeta" }, { "Poste", "alpha" } });
    // Model row 0 is grid row 1, since the model has no header row; the menu is opened on that
    // row's password cell and the named item is chosen.
    const QStringList offered = openContextMenu(grid().viewport(),
        grid().visualRect(grid().model()->index(0, 1)).center(), QStringLiteral("Masquer les mots de passe"));
    EXPECT_TRUE(offered.contains(QStringLiteral("Masquer les mots de passe")));
    ASSERT_TRUE(form->MaskPasswordsAction->isChecked());
    // shownText is what is painted; cell() still holds the real password.
    EXPECT_EQ(grid().shownText(1, 1), QStringLiteral("••••••••"));

    grid().setFocus();
    grid().setCol(1);
    // The copy carries the real password, not the bullets.
    pressKey(grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("zeta"));

    // The editor opens on the real text with normal echo, so the password can be edited as it is.
    QTest::keyClick(&grid(), Qt::Key_Return);
    ASSERT_TRUE(grid().isEditing());
    auto* editor = grid().viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("zeta"));
    EXPECT_EQ(editor->echoMode(), QLineEdit::Normal);
    QTest::keyClick(editor, Qt::Key_Escape);

    // Sorting by password uses the real texts: "alpha" comes before "zeta" even though both are
    // shown as the same bullets.
    clickHeader(grid(), 1);
    EXPECT_EQ(grid().cell(1, 1), QStringLiteral("alpha"));
    EXPECT_EQ(grid().cell(1, 2), QStringLiteral("zeta"));
}

// The choice is kept in the plain "config" section and read with the table.
TEST_F(ToolsTest, MaskingIsKeptInTheVaultConfig)
{
    const QString path = folder.file(QStringLiteral("kaldrino.ini"));
    // Opens the file anew on each call, so it returns what is on disk at that moment.
    const auto stored
        = [&] { return TIniFile(path).ReadEntry(vault::kConfigSection, vault::kMaskPasswordsKey); };
    openWindow({ { "Banque", "zeta" } });
    EXPECT_FALSE(form->MaskPasswordsAction->isChecked()) << "off by default";
    // Toggling writes the key at once, with no save of the table.
    pressKey(grid(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(stored(), "1");
    form->SaveTable();
    EXPECT_EQ(stored(), "1") << "a save of the table keeps it";

    // Even a change made in code, not through the menu, writes the key back.
    form->MaskPasswordsAction->setChecked(false);
    EXPECT_EQ(stored(), "0");
    EXPECT_EQ(grid().shownText(1, 1), QStringLiteral("zeta"));

    {
        TIniFile ini(path);
        ini.WriteEntry(vault::kConfigSection, vault::kMaskPasswordsKey, "1");
        ini.UpdateFile();
    }
    // Loading the table also reads the config, setting the action and the masking of the cells.
    form->LoadTable();
    EXPECT_TRUE(form->MaskPasswordsAction->isChecked());
    EXPECT_EQ(grid().shownText(1, 1), QStringLiteral("••••••••"));
    EXPECT_EQ(grid().cell(1, 1), QStringLiteral("zeta"));
}

// ---- Generated passwords

// Ctrl+G or the menu item puts a new password in the current row and saves
// at once; a password already there is replaced only after "&Oui".
TEST_F(ToolsTest, GeneratedPasswordFillsTheRowAfterAskingAndIsSaved)
{
    // Row 1 has no password and row 2 has one, so only row 2 triggers the question.
    openWindow({ { "Banque", "" }, { "Poste", "ancien" } });
    const auto password = [this](int row) { return grid().cell(1, row); };

    // An empty password: no question.
    pressKey(grid(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(messages.empty());
    const QString first = password(1);
    EXPECT_EQ(first.size(), kGeneratedLength);
    EXPECT_EQ(storedEntries(), (Entries { { "Banque", toCp1252(first) }, { "Poste", "ancien" } }));

    // "Non" and a closed box both keep the old password; only "Oui" replaces it. In every case the
    // file must match the grid afterwards.
    struct {
        const char* name;
        MsgResult answer;
        bool replaced;
    } cases[] = {
        { "Non", MsgResult::No, false },
        { "closed", MsgResult::Cancel, false },
        { "Oui", MsgResult::Yes, true },
    };
    grid().setRow(2);
    for (const auto& c : cases) {
        messages.clear();
        answer = c.answer;
        const QString before = password(2);
        // Model row 1 is grid row 2, the current row "Poste", where the menu is opened.
        const QStringList offered
            = openContextMenu(grid().viewport(), grid().visualRect(grid().model()->index(1, 0)).center(),
                QStringLiteral("Générer un mot de passe"));
        ASSERT_TRUE(offered.contains(QStringLiteral("Générer un mot de passe"))) << c.name;
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].text, QStringLiteral("Remplacer le mot de passe de Poste ?")) << c.name;
        EXPECT_EQ(messages[0].kind, MsgKind::Confirmation) << c.name;
        EXPECT_EQ(messages[0].buttons, MsgButtons::YesNoDefaultNo) << c.name;
        EXPECT_EQ(password(2) != before, c.replaced) << c.name;
        // Checked in every case: the saved password is whatever the grid holds, whether or not it
        // was replaced.
        EXPECT_EQ(storedEntries().back().second, toCp1252(password(2))) << c.name;
    }
    EXPECT_EQ(password(2).size(), kGeneratedLength);
    EXPECT_NE(password(2), first);

    // From inside the password's editor: the edit ends first, so Escape
    // afterwards cannot bring the typed text back over the new password.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    grid().setFocus();
    grid().setCol(1);
    QTest::keyClick(&grid(), Qt::Key_Return);
    auto* editor = grid().viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Z);
    // Ctrl+G reaches the window from inside the editor; the "Z" typed just before must not
    // survive.
    QTest::keyClick(editor, Qt::Key_G, Qt::ControlModifier);
    EXPECT_FALSE(grid().isEditing());
    const QString generated = password(2);
    EXPECT_EQ(generated.size(), kGeneratedLength);
    QTest::keyClick(&grid(), Qt::Key_Escape);
    EXPECT_EQ(password(2), generated);
    EXPECT_EQ(storedEntries().back().second, toCp1252(generated));
}

// ---- Pastes the vault cannot keep whole

TEST(RefusedCharacters, MessageNamesEachCharacterOnce)
{
    // "ł" appears twice but is named once, in the order of first appearance; the emoji counts as
    // one character though it takes two UTF-16 units.
    EXPECT_EQ(RefusedCharactersMessage(QStringLiteral("łŁłΩ😀")),
        QStringLiteral("Ce coffre ne peut pas garder ces caractères ; ils n'ont pas été insérés : ł Ł Ω 😀"));
}

// The scrambled vault keeps Windows-1252 only: a paste goes in without the
// rest, and the user is told what was left out. The encrypted vault keeps
// everything.
TEST_F(ToolsTest, PasteKeepsWhatTheVaultCanStoreAndTellsTheRest)
{
    struct {
        const char* name;
        bool encrypted;
        QString pasted;
        QString kept;
        // The characters left out, as the message lists them after " : ".
        QString told; // empty: no message
    } cases[] = {
        { "scrambled", false, QStringLiteral("Abcłdef"), QStringLiteral("Abcdef"), QStringLiteral("ł") },
        { "scrambled, several", false, QStringLiteral("€Ωx😀Ω"), QStringLiteral("€x"), QStringLiteral("Ω 😀") },
        { "scrambled, all of it", false, QStringLiteral("ΩΩ"), QString(), QStringLiteral("Ω") },
        { "encrypted", true, QStringLiteral("Abcłdef"), QStringLiteral("Abcłdef"), QString() },
    };
    std::array<unsigned char, kSealKeyBytes> key {};
    for (const auto& c : cases) {
        // A fresh window for each case, so one case's vault and messages never carry into the
        // next.
        openWindow({ { "Banque", "" } });
        if (c.encrypted) {
            // The encrypted case swaps in a sealed vault, and ApplyVaultLimits makes the window
            // follow its rules instead of the Windows-1252 ones.
            form->Fields.Sealed = std::make_shared<SealedVault>(SealedVault::createWithDataKeyForTesting(
                key, { QPoint(10, 10) }, QSize(200, 150), NewRecoveryCode(), { 1, 8192 }, { 1, 8192 }));
            form->ApplyVaultLimits();
        }
        messages.clear();
        grid().setCol(1);
        QTest::keyClick(&grid(), Qt::Key_Return);
        auto* editor = grid().viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << c.name;
        // Pasted into the open editor with Ctrl+V, then committed with Return.
        QGuiApplication::clipboard()->setText(c.pasted);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets events posted during the commit run before the cell and the messages are checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(grid().cell(1, 1), c.kept) << c.name;
        if (c.told.isEmpty()) {
            EXPECT_TRUE(messages.empty()) << c.name;
        } else {
            ASSERT_EQ(messages.size(), 1u) << c.name;
            EXPECT_TRUE(messages[0].text.endsWith(QStringLiteral(" : ") + c.told)) << c.name;
            EXPECT_EQ(messages[0].kind, MsgKind::Information) << c.name;
        }
        form->Fields.AccessGranted = false;
        form.reset();
    }
}

} // namespace
