/*
 * Turns two kinds of D-Bus signal into calls of the stored callback: ActiveChanged from three
 * screen-saver service and path pairs on the session bus, counted only when true, and logind's
 * Lock for this process's session on the system bus. Both constructors hand their buses to watch,
 * which connects the screen-saver signals at once and starts an asynchronous session lookup. The
 * lookup's reply, or a second lookup by XDG_SESSION_ID when the first fails, gives the object path
 * that watchSessionPath connects Lock on. A bus that is not connected is skipped, and a failed
 * lookup leaves only the screen-saver watch.
 */
#include "app/desktoplockwatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <unistd.h>

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kLogindSession = QStringLiteral("org.freedesktop.login1.Session");

struct ScreenSaver {
    QString service;
    QString path;
};

// Each pair is connected on its own, so a service that emits on more than one of these paths calls
// locked once for each.
const ScreenSaver kScreenSavers[] = {
    { QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver") },
    { QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/ScreenSaver") },
    { QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver") },
};

} // namespace

DesktopLockWatch::DesktopLockWatch(std::function<void()> locked, QObject* parent)
    : QObject(parent)
    , m_locked(std::move(locked))
{
    // The pid goes out as quint32, which QtDBus marshals as a D-Bus uint32.
    watch(QDBusConnection::systemBus(), QDBusConnection::sessionBus(), quint32(::getpid()));
}

DesktopLockWatch::DesktopLockWatch(const QDBusConnection& system, const QDBusConnection& session, quint32 pid,
    std::function<void()> locked, QObject* parent)
    : QObject(parent)
    , m_locked(std::move(locked))
{
    watch(system, session, pid);
}

// QtDBus connects remote signals to slots named by SLOT() only.
void DesktopLockWatch::watch(const QDBusConnection& system, const QDBusConnection& session, quint32 pid)
{
    if (session.isConnected()) {
        // A service that starts later is watched all the same: the
        // connection follows the name's owner.
        for (const ScreenSaver& saver : kScreenSavers) {
            // connect is not const, so a copy is taken; copies of a QDBusConnection refer to the
            // same bus connection.
            QDBusConnection(session).connect(saver.service, saver.path, saver.service,
                QStringLiteral("ActiveChanged"), this, SLOT(screenSaverActiveChanged(bool)));
        }
    }
    if (system.isConnected())
        watchLogindSession(system, pid);
}

// The session object is asked for without blocking the start: by the
// process, else by the session the environment names.
void DesktopLockWatch::watchLogindSession(const QDBusConnection& system, quint32 pid)
{
    QDBusMessage byPid = QDBusMessage::createMethodCall(
        kLogind, kLogindPath, kLogindManager, QStringLiteral("GetSessionByPID"));
    byPid << pid;
    // Parented to this, the watcher goes with the watch if no reply ever comes; otherwise the
    // handler's deleteLater removes it.
    auto* call = new QDBusPendingCallWatcher(QDBusConnection(system).asyncCall(byPid), this);
    // system is captured by value: the handler runs after watch has returned, when the caller's
    // reference may no longer exist.
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, system](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        if (!done->isError()) {
            watchSessionPath(system, done->reply());
            return;
        }
        // The second lookup runs only when the first failed and the environment names a session;
        // without one, only the screen savers are watched.
        const QString id = qEnvironmentVariable("XDG_SESSION_ID");
        if (id.isEmpty())
            return;
        QDBusMessage byId = QDBusMessage::createMethodCall(
            kLogind, kLogindPath, kLogindManager, QStringLiteral("GetSession"));
        byId << id;
        auto* second = new QDBusPendingCallWatcher(QDBusConnection(system).asyncCall(byId), this);
        connect(
            second, &QDBusPendingCallWatcher::finished, this, [this, system](QDBusPendingCallWatcher* found) {
                found->deleteLater();
                if (!found->isError())
                    watchSessionPath(system, found->reply());
            });
    });
}

void DesktopLockWatch::watchSessionPath(const QDBusConnection& system, const QDBusMessage& reply)
{
    // Read as a pending reply, the message is valid only if it carries an object path; a wrong
    // type or an empty path leaves Lock unwatched.
    const QDBusPendingReply<QDBusObjectPath> session(reply);
    if (!session.isValid() || session.value().path().isEmpty())
        return;
    QDBusConnection(system).connect(
        kLogind, session.value().path(), kLogindSession, QStringLiteral("Lock"), this, SLOT(sessionLocked()));
}

void DesktopLockWatch::sessionLocked()
{
    m_locked();
}

void DesktopLockWatch::screenSaverActiveChanged(bool active)
{
    // A screen saver turning off is ignored.
    if (active)
        m_locked();
}
