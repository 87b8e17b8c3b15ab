#pragma once

#include <QObject>
#include <functional>

class QDBusConnection;
class QDBusMessage;

// Tells when the desktop session locks: logind's Lock signal for the
// session of this process, on the system bus, and the screen saver's
// ActiveChanged(true) (freedesktop's, as KDE and others name it, and
// GNOME's), on the session bus. Where there is no bus, no logind or no
// screen saver, it tells nothing and says nothing. Only this file knows
// D-Bus: what it tells is a plain call of `locked`.
class DesktopLockWatch : public QObject {
    Q_OBJECT
public:
    explicit DesktopLockWatch(std::function<void()> locked, QObject* parent = nullptr);
    // Tests: buses of their own, and the process whose session is asked
    // for.
    DesktopLockWatch(const QDBusConnection& system, const QDBusConnection& session, quint32 pid,
        std::function<void()> locked, QObject* parent = nullptr);

private slots:
    void sessionLocked();
    void screenSaverActiveChanged(bool active);

private:
    void watch(const QDBusConnection& system, const QDBusConnection& session, quint32 pid);
    void watchLogindSession(const QDBusConnection& system, quint32 pid);
    void watchSessionPath(const QDBusConnection& system, const QDBusMessage& reply);

    std::function<void()> m_locked;
};
