// The table window's lock: Ctrl+L and the delay chosen from the grid's
// menu. What the lock does is the program's (tests/app).

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "contextmenudriver.h"
#include "grid/stringgrid.h"
#include "shell/messagebox.h"
#include "tempdir.h"
#include "ui/lockdelaymenu.h"
#include "ui/mainform.h"
#include "vault/inifile.h"
#include "vault/vaultlayout.h"
#include "vault/viewsettings.h"

namespace {

// Each case pairs a current delay with the list offered: the usual 1, 2, 5, 10, 15, 30 and 60
// minutes, then 0. A current delay outside them is slotted in by size, so 7 goes between 5 and 10
// and 90 after 60; 5 and 0, already listed, add nothing.
TEST(LockDelayChoices, TheUsualDelaysThenNeverWithTheCurrentOneInItsPlace)
{
    struct Case {
        int current;
        std::vector<int> choices;
    };
    const Case cases[] = {
        { 5, { 1, 2, 5, 10, 15, 30, 60, 0 } },
        { 0, { 1, 2, 5, 10, 15, 30, 60, 0 } },
        { 7, { 1, 2, 5, 7, 10, 15, 30, 60, 0 } },
        { 90, { 1, 2, 5, 10, 15, 30, 60, 90, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LockDelayChoices(c.current), c.choices) << c.current;

    // As these pairs show, 0 reads "Jamais", 1 takes the singular, whole hours are named in hours
    // (60, 120), and 90 stays in minutes.
    const std::pair<int, const char*> texts[]
        = { { 0, "Jamais" }, { 1, "Après 1 minute" }, { 5, "Après 5 minutes" }, { 60, "Après 1 heure" },
              { 90, "Après 90 minutes" }, { 120, "Après 2 heures" } };
    for (const auto& [minutes, text] : texts)
        EXPECT_EQ(LockDelayText(minutes), QString::fromUtf8(text)) << minutes;
}

class LockMenuTest : public ::testing::Test {
protected:
    // Boxes are recorded and answered Ok, so none blocks; the vault path lies in the fresh folder,
    // where no file exists yet.
    void SetUp() override
    {
        setMessageSeamForTesting([this](const MessageRecord& message) {
            messages.push_back(message);
            return MsgResult::Ok;
        });
        form = std::make_unique<TMainForm>(folder.path());
        form->Fields.AccessGranted = true;
        form->Fields.IniPath = vaultPath();
    }
    // Clearing the seam keeps later tests from pushing into this fixture's vector once it is gone.
    void TearDown() override { setMessageSeamForTesting({}); }

    QString vaultPath() const { return folder.file(QStringLiteral("kaldrino.ini")); }

    // One line per delay item, marked by its check, so a test filters "[x]" to see which delays
    // are checked.
    QStringList delayItems() const
    {
        QStringList items;
        for (QAction* item : form->LockDelay->actions())
            items << (item->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + item->text();
        return items;
    }

    TestFolder folder;
    std::unique_ptr<TMainForm> form;
    std::vector<MessageRecord> messages;
};

// The grid's menu offers the lock and the delay; a choice is kept in the
// vault at once, and the load shows the delay the vault holds.
TEST_F(LockMenuTest, TheDelayIsChosenFromTheGridsMenuAndKeptInTheVault)
{
    // Shown first so the menu can open over the grid, here on the cell at model index (0, 1).
    form->show();
    StringGrid& grid = *form->Grille;
    const QStringList offered
        = openContextMenu(grid.viewport(), grid.visualRect(grid.model()->index(0, 1)).center());
    EXPECT_TRUE(offered.contains(QStringLiteral("Verrouiller maintenant")))
        << offered.join('|').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("Verrouillage automatique")))
        << offered.join('|').toStdString();
    EXPECT_EQ(form->LockAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    // With no vault file yet, the checked delay is the default, 5 minutes.
    EXPECT_EQ(
        delayItems().filter(QStringLiteral("[x]")), QStringList { QStringLiteral("[x] Après 5 minutes") });

    QSignalSpy chosen(form->LockDelay, &LockDelayMenu::minutesChosen);
    for (QAction* item : form->LockDelay->actions()) {
        if (item->text() == QStringLiteral("Après 15 minutes"))
            item->trigger();
    }
    ASSERT_TRUE(chosen.wait(2000));
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 15);
    // The choice is already in the file, read back through a fresh TIniFile as the text "15".
    EXPECT_EQ(TIniFile(vaultPath()).ReadEntry(vault::kConfigSection, vault::kLockMinutesKey), "15");
    EXPECT_EQ(
        delayItems().filter(QStringLiteral("[x]")), QStringList { QStringLiteral("[x] Après 15 minutes") });

    {
        // A delay outside the usual ones, written straight into the file; UpdateFile writes it
        // before the load reads it.
        TIniFile ini(vaultPath());
        ini.WriteEntry(vault::kConfigSection, vault::kLockMinutesKey, "7");
        ini.UpdateFile();
    }
    form->LoadTable();
    EXPECT_EQ(form->LockDelay->minutes(), 7);
    EXPECT_EQ(
        delayItems().filter(QStringLiteral("[x]")), QStringList { QStringLiteral("[x] Après 7 minutes") });
    EXPECT_TRUE(messages.empty());
}

// A vault that cannot be written: its error is shown once, and the delay
// stays what it was.
TEST_F(LockMenuTest, AChoiceThatCannotBeWrittenIsShownAndChangesNothing)
{
    // A folder at the vault's path makes the write fail.
    ASSERT_TRUE(QDir().mkdir(vaultPath())); // a folder where the file should be
    QSignalSpy chosen(form->LockDelay, &LockDelayMenu::minutesChosen);
    form->LockDelay->choose(1);
    // A failed write emits no choice, keeps the default delay and shows exactly one error.
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(form->LockDelay->minutes(), kDefaultLockMinutes);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MsgKind::Error);
    EXPECT_EQ(
        delayItems().filter(QStringLiteral("[x]")), QStringList { QStringLiteral("[x] Après 5 minutes") });
}

} // namespace
