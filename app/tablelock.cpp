/*
 * Locks the open table after an idle delay or on demand, and unlocks it through the click-secret
 * screen. The constructor wires Ctrl+L and the delay menu, and installs an application-wide event
 * filter whose user input restarts the idle count. lockNow closes popups and modal windows, hides
 * every window, and defers the real lock until no modal or nested event loop remains.
 * lockAndVerify then saves the table, empties the grid and drops the sealed data, runs
 * VerifyTheClicks, and reloads the table or closes the window. m_locked and Fields.AccessGranted
 * together keep a second lock from starting and keep the emptied grid from being saved.
 */
#include "app/tablelock.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <optional>

#include "app/accessgate.h"
#include "base/cp1252.h"
#include "grid/stringgrid.h"
#include "secret/picturelocation.h"
#include "secret/sshowgraph.h"
#include "shell/errordisplay.h"
#include "shell/termination.h"
#include "ui/findfield.h"
#include "ui/lockdelaymenu.h"
#include "ui/mainform.h"
#include "ui/tableviewstate.h"
#include "vault/inifile.h"
#include "vault/sealedsection.h"
#include "vault/sealedvault.h"
#include "vault/vaultlayout.h"

QString LockedScreenText()
{
    return QStringLiteral("Kaldrino est verrouillé - Faites vos clics secrets, puis appuyez sur la touche "
                          "\"ECHAP\" de votre clavier");
}

TableLock::TableLock(TMainForm& mainForm, TShowGraph& showGraph, IdleTimer::Clock clock, QObject* parent)
    : QObject(parent)
    , m_form(mainForm)
    , m_screen(showGraph)
    , m_idle([this] { return m_form.LockDelay->minutes(); }, [this] { idle(); }, std::move(clock))
{
    connect(m_form.LockAction, &QAction::triggered, this, &TableLock::lockNow);
    connect(m_form.LockDelay, &LockDelayMenu::minutesChosen, &m_idle, &IdleTimer::look);
    qApp->installEventFilter(this);
    m_idle.start();
}

bool TableLock::eventFilter(QObject* watched, QEvent* event)
{
    if (IsUserInput(*event))
        m_idle.noteInput();
    // The base result is returned, so the filter never consumes an event: the input still reaches
    // its widget after resetting the count.
    return QObject::eventFilter(watched, event);
}

void TableLock::idle()
{
    lockNow();
    // Before access, as after a lock that could not be, the count starts
    // again.
    if (!m_locked)
        m_idle.start();
}

void TableLock::lockNow()
{
    // m_locked is set before anything is closed, so a second trigger during the deferred lock or
    // the verification stops here.
    if (m_locked || !m_form.Fields.AccessGranted || TerminationRequested())
        return;
    m_locked = true;
    m_idle.stop();
    // The open edit is kept, and saved with the rest.
    m_form.Grille->endEdit();
    closeWindows();
    // The handlers behind the closed windows go on to their end first.
    QTimer::singleShot(0, this, &TableLock::lockWhenUnwound);
}

void TableLock::closeWindows()
{
    // Closing a submenu can make its parent the active popup, so the loop repeats; the cap of 16
    // ends it if a popup stays open.
    for (int menus = 0; menus < 16; ++menus) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    CloseModalWindows();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            window->hide();
    }
}

void TableLock::lockWhenUnwound()
{
    // A loop level above 1 means a dialog's nested event loop is still on the stack; the check
    // repeats every 10 ms until control is back in the main loop.
    if (ModalWindowOpen() || QApplication::activePopupWidget() || QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(10, this, &TableLock::lockWhenUnwound);
        return;
    }
    EndClosingModalWindows();
    lockAndVerify();
}

void TableLock::lockAndVerify()
{
    MainFormFields& fields = m_form.Fields;
    // The view is captured before the grid is emptied, and RestoreTableView puts it back after the
    // reload.
    const TableViewState view = CaptureTableView(m_form);
    bool saved = false;
    try {
        m_form.SaveTable();
        saved = true;
    } catch (const std::exception& error) {
        ShowException(error);
    }
    // Only a save that succeeded withdraws access and clears the grid; after a failed save, the
    // rows and the key stay for the close to save.
    if (saved) {
        fields.AccessGranted = false;
        m_form.Edit1->clear();
        clearTable();
        // The last holder: SecureBytes wipes the key as it goes.
        fields.Sealed.reset();
    }

    bool recognized = false;
    try {
        QString picturePath;
        std::optional<SealedHeader> sealed;
        {
            // The ini object lives only inside this block, so the file is closed before the
            // verification screen runs.
            const TIniFile ini(fields.IniPath);
            picturePath = LocatePicture(
                fields.AppDir, fromCp1252(ini.ReadEntry(vault::kConfigSection, vault::kImageKey)));
            if (HasSealedSection(ini))
                sealed = ReadSealedSection(ini);
        }
        // The start-up instructions are put back after the verification, so the screen reads as
        // before.
        const QString instructions = m_screen.Label1->text();
        m_screen.Label1->setText(LockedScreenText());
        m_screen.Label1->adjustSize();
        recognized = VerifyTheClicks(fields, m_screen, picturePath, sealed);
        m_screen.Label1->setText(instructions);
        m_screen.Label1->adjustSize();
    } catch (const std::exception& error) {
        ShowException(error);
    }

    if (!recognized) {
        // Saved: nothing more to write. Not saved: the close tries again.
        m_form.close();
        return;
    }
    if (saved) {
        fields.AccessGranted = true;
        try {
            m_form.ApplyVaultLimits();
            LoadTheTable(m_form);
        } catch (const std::exception& error) {
            // A table that cannot be read back must not be saved over what
            // the lock wrote.
            ShowException(error);
            // With access withdrawn, the close does not save the half-loaded grid over the file
            // the lock wrote.
            fields.AccessGranted = false;
            m_form.close();
            return;
        }
    }
    RestoreTableView(m_form, view);
    // Clears only the minimized flag, so a maximized window comes back maximized.
    m_form.setWindowState(m_form.windowState() & ~Qt::WindowMinimized);
    m_form.show();
    m_form.raise();
    m_form.activateWindow();
    m_locked = false;
    m_idle.start();
}

void TableLock::clearTable()
{
    StringGrid& grid = *m_form.Grille;
    grid.setRowCount(2);
    grid.setCell(0, 1, QString());
    grid.setCell(1, 1, QString());
}
