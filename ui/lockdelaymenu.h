#pragma once

#include <QMenu>
#include <functional>
#include <vector>

class QActionGroup;

// The delays the menu offers, in minutes, 0 ("Jamais") last; a current
// delay that is not among them is offered too, in its place.
std::vector<int> LockDelayChoices(int current);
// "Après 5 minutes", "Après 1 heure", "Jamais".
QString LockDelayText(int minutes);

// The grid menu's "Verrouillage automatique": how long the table stays open
// without input, one choice checked. A choice is written to the vault at
// once ("verrouillage" in "config"); a write that fails is shown and the
// previous choice stays.
class LockDelayMenu : public QMenu {
    Q_OBJECT
public:
    // vaultPath gives the vault file at the time of a choice.
    explicit LockDelayMenu(std::function<QString()> vaultPath, QWidget* parent = nullptr);

    int minutes() const { return m_minutes; }
    // The delay the vault holds; tells nothing.
    void setMinutes(int minutes);
    // As a click on the item does.
    void choose(int minutes);

signals:
    void minutesChosen(int minutes);

private:
    void rebuild();

    std::function<QString()> m_vaultPath;
    QActionGroup* m_group;
    int m_minutes;
};
