/*
 * Builds the automatic lock submenu from LockDelayChoices, one checkable item per delay in an
 * exclusive group. A click reaches choose through a queued connection; choose writes the delay to
 * the vault file, then records it and rebuilds the menu with the new item checked. When the write
 * fails, the menu is rebuilt with the previous delay checked and the error is shown.
 */
#include "ui/lockdelaymenu.h"

#include <QActionGroup>
#include <algorithm>

#include "shell/errordisplay.h"
#include "vault/viewsettings.h"

std::vector<int> LockDelayChoices(int current)
{
    std::vector<int> choices { 1, 2, 5, 10, 15, 30, 60 };
    // Example: current 20 is inserted between 15 and 30, giving 1, 2, 5, 10, 15, 20, 30, 60, 0; a
    // current of 0 or less adds nothing.
    if (current > 0 && std::find(choices.begin(), choices.end(), current) == choices.end())
        choices.insert(std::upper_bound(choices.begin(), choices.end(), current), current);
    choices.push_back(0);
    return choices;
}

QString LockDelayText(int minutes)
{
    if (minutes <= 0)
        return QStringLiteral("Jamais");
    // 120 gives "Après 2 heures", while 90 is not a whole number of hours and gives "Après 90
    // minutes".
    if (minutes % 60 == 0) {
        const int hours = minutes / 60;
        return hours == 1 ? QStringLiteral("Après 1 heure") : QStringLiteral("Après %1 heures").arg(hours);
    }
    return minutes == 1 ? QStringLiteral("Après 1 minute") : QStringLiteral("Après %1 minutes").arg(minutes);
}

LockDelayMenu::LockDelayMenu(std::function<QString()> vaultPath, QWidget* parent)
    : QMenu(QStringLiteral("Verrouillage automatique"), parent)
    , m_vaultPath(std::move(vaultPath))
    , m_group(new QActionGroup(this))
    , m_minutes(kDefaultLockMinutes)
{
    m_group->setExclusive(true);
    rebuild();
}

void LockDelayMenu::setMinutes(int minutes)
{
    m_minutes = minutes;
    rebuild();
}

void LockDelayMenu::choose(int minutes)
{
    try {
        WriteLockMinutes(m_vaultPath(), minutes);
    } catch (const std::exception& error) {
        // The exclusive group already checked the clicked item, so rebuilding puts the check back
        // on the delay still stored.
        rebuild();
        ShowException(error);
        return;
    }
    // setMinutes rebuilds the menu before listeners hear of the new delay.
    setMinutes(minutes);
    emit minutesChosen(minutes);
}

void LockDelayMenu::rebuild()
{
    clear(); // deletes the items, which leave the group
    for (int minutes : LockDelayChoices(m_minutes)) {
        QAction* item = addAction(LockDelayText(minutes));
        item->setCheckable(true);
        item->setChecked(minutes == m_minutes);
        item->setData(minutes);
        m_group->addAction(item);
        // Queued: the menu is rebuilt after the click, not under it.
        connect(
            item, &QAction::triggered, this, [this, minutes] { choose(minutes); }, Qt::QueuedConnection);
    }
}
