#pragma once

#include <QObject>
#include <QString>

#include "app/idletimer.h"

class TMainForm;
class TShowGraph;

// The text the click-secret screen shows while the table is locked.
QString LockedScreenText();

// Locks the open table: after the delay without keyboard or mouse input in
// the program (the vault's "verrouillage", read by the window), on
// Ctrl+L, and when lockNow is called (the desktop's own lock).
//
// Locking closes every open window of the program (a message box answers
// Cancel), hides the table window, saves the table, takes the rows out of
// the grid and drops an encrypted vault's data key; then the click-secret
// screen verifies, as at start-up. The right clicks load the table again
// and bring the window back as it was; a refusal offers another try, and
// declining closes the window, which ends the program, the table saved.
// While it is locked, access is not granted: nothing may save the emptied
// grid. A save that fails at the lock is shown, and the table then stays
// in the grid, with the data key, to be saved at the close.
class TableLock : public QObject {
    Q_OBJECT
public:
    TableLock(
        TMainForm& mainForm, TShowGraph& showGraph, IdleTimer::Clock clock = {}, QObject* parent = nullptr);

    // Nothing while access is not granted, or the table is locked already.
    void lockNow();
    bool locked() const { return m_locked; }
    IdleTimer& idleTimer() { return m_idle; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void idle();
    void closeWindows();
    // Once every modal loop has ended: the lock itself.
    void lockWhenUnwound();
    void lockAndVerify();
    void clearTable();

    TMainForm& m_form;
    TShowGraph& m_screen;
    IdleTimer m_idle;
    bool m_locked = false;
};
