/*
 * Tests DesktopLockWatch against a dbus-daemon started for each test, on a socket in a temporary
 * folder, so neither the system bus nor the session bus is touched. FakeLogind answers the session
 * lookups. Signals are sent from the services connection as the real senders and from other as an
 * impostor, and locked counts each call of the watch's callback. The tests are skipped where
 * dbus-daemon is not installed.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <memory>

#include "app/desktoplockwatch.h"
#include "tempdir.h"

namespace {

const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_37");

// logind's manager as far as the watch asks it: the session of one
// process, or of one session id.
class FakeLogind : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // The one process id that GetSessionByPID knows; any other gets an error reply.
    quint32 knownPid = 0;
    QString knownId;
    // Counts every lookup, so a test can wait until the watch has asked.
    int asked = 0;

public slots:
    QDBusObjectPath GetSessionByPID(uint pid)
    {
        ++asked;
        // After sendErrorReply, QtDBus sends the error and drops the returned path.
        if (pid != knownPid)
            sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"), QStringLiteral("none"));
        return QDBusObjectPath(kSessionPath);
    }
    QDBusObjectPath GetSession(const QString& id)
    {
        ++asked;
        if (id != knownId)
            sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"), QStringLiteral("none"));
        return QDBusObjectPath(kSessionPath);
    }
};

// A bus of the test's own, and three clients of it: the watch, the
// services it listens to, and another program that is none of them.
class DesktopLockWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is missing (scripts/install-deps.sh installs it)";
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        // --print-address=1 writes the bus address to the daemon's standard output, which SetUp
        // reads as its first line.
        m_daemon.setArguments({ QStringLiteral("--session"), QStringLiteral("--nofork"),
            QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1"),
            QStringLiteral("--address=unix:path=") + m_folder.file(QStringLiteral("bus")) });
        m_daemon.start();
        ASSERT_TRUE(m_daemon.waitForReadyRead(10000)) << "dbus-daemon did not start";
        const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        // connectToBus returns the existing connection for a name already in use, so each test's
        // names get a fresh number.
        static int run = 0;
        const QString suffix = QString::number(++run);
        for (auto [connection, name] : { std::pair { &watcher, "watcher" },
                 std::pair { &services, "services" }, std::pair { &other, "other" } }) {
            *connection = QDBusConnection::connectToBus(address, QLatin1String(name) + suffix);
            ASSERT_TRUE(connection->isConnected()) << name;
        }
    }

    void TearDown() override
    {
        // The watch goes first, while its connection is still up.
        watch.reset();
        for (QDBusConnection* connection : { &watcher, &services, &other })
            QDBusConnection::disconnectFromBus(connection->name());
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    void startWatch(quint32 pid)
    {
        // The watcher connection is passed twice; the callback only counts.
        watch = std::make_unique<DesktopLockWatch>(watcher, watcher, pid, [this] { ++locked; });
    }

    static void emitSignal(QDBusConnection& from, const QString& path, const QString& interface,
        const QString& name, const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
        message.setArguments(arguments);
        ASSERT_TRUE(from.send(message));
    }

    // Time for a signal to cross the bus, when it is not to be told.
    static void settle() { QTest::qWait(300); }

    TestFolder m_folder;
    QProcess m_daemon;
    // Unconnected placeholders until SetUp assigns real connections.
    QDBusConnection watcher { QString() };
    QDBusConnection services { QString() };
    QDBusConnection other { QString() };
    std::unique_ptr<DesktopLockWatch> watch;
    int locked = 0;
};

// The session is found by the process, else by XDG_SESSION_ID; only its
// own Lock, from logind itself, tells.
TEST_F(DesktopLockWatchTest, LogindsLockOfThisSessionTells)
{
    struct Case {
        const char* name;
        quint32 pid;
        QByteArray sessionId;
    };
    // With no XDG_SESSION_ID, pid 4242 is found by its process; pid 7 is unknown, so the watch
    // falls back to the id c7.
    for (const Case& c :
        { Case { "by the process", 4242, QByteArray() }, Case { "by the session id", 7, "c7" } }) {
        SCOPED_TRACE(c.name);
        FakeLogind logind;
        logind.knownPid = 4242;
        logind.knownId = QStringLiteral("c7");
        ASSERT_TRUE(services.registerService(QStringLiteral("org.freedesktop.login1")));
        ASSERT_TRUE(services.registerObject(
            QStringLiteral("/org/freedesktop/login1"), &logind, QDBusConnection::ExportAllSlots));
        if (c.sessionId.isEmpty())
            qunsetenv("XDG_SESSION_ID");
        else
            qputenv("XDG_SESSION_ID", c.sessionId);
        locked = 0;
        startWatch(c.pid);
        // One lookup in the first case; the failed process lookup plus GetSession make two in the
        // second.
        ASSERT_TRUE(QTest::qWaitFor([&] { return logind.asked == (c.sessionId.isEmpty() ? 1 : 2); }, 5000));
        settle();

        const QString session = QStringLiteral("org.freedesktop.login1.Session");
        // Wrong sender, wrong session, and Unlock: none of these three may count.
        emitSignal(other, kSessionPath, session, QStringLiteral("Lock"));
        emitSignal(
            services, QStringLiteral("/org/freedesktop/login1/session/_38"), session, QStringLiteral("Lock"));
        emitSignal(services, kSessionPath, session, QStringLiteral("Unlock"));
        settle();
        EXPECT_EQ(locked, 0);
        emitSignal(services, kSessionPath, session, QStringLiteral("Lock"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return locked == 1; }, 5000));

        watch.reset();
        // Unregistered so that the next case can register the object and the name again.
        services.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        services.unregisterService(QStringLiteral("org.freedesktop.login1"));
    }
    // Left unset so that later tests see no session id.
    qunsetenv("XDG_SESSION_ID");
}

// Each screen saver's ActiveChanged(true) tells, from the saver itself,
// even one that starts after the watch; false does not.
TEST_F(DesktopLockWatchTest, TheScreenSaverTurningOnTells)
{
    // No logind is on this bus, so only the screen savers can tell.
    startWatch(1);
    struct Saver {
        const char* service;
        const char* path;
    };
    // The service name doubles as the signal's interface; freedesktop's saver is tried on two
    // paths.
    for (const Saver& saver : { Saver { "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver" },
             Saver { "org.freedesktop.ScreenSaver", "/ScreenSaver" },
             Saver { "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver" } }) {
        SCOPED_TRACE(saver.path);
        const QString service = QLatin1String(saver.service);
        const QString path = QLatin1String(saver.path);
        locked = 0;
        // Registered after the watch started.
        ASSERT_TRUE(services.registerService(service));
        // Time for the registration to cross the bus before the first signal.
        settle();
        // false from the saver, and true from a connection that does not own the name, must both
        // be ignored.
        emitSignal(services, path, service, QStringLiteral("ActiveChanged"), { false });
        emitSignal(other, path, service, QStringLiteral("ActiveChanged"), { true });
        settle();
        EXPECT_EQ(locked, 0);
        emitSignal(services, path, service, QStringLiteral("ActiveChanged"), { true });
        EXPECT_TRUE(QTest::qWaitFor([&] { return locked == 1; }, 5000));
        // Frees the name for the next saver, which reuses it.
        services.unregisterService(service);
    }
}

// Without a bus there is nothing to watch, and nothing is said.
TEST(DesktopLockWatchWithoutBus, IsSilent)
{
    int locked = 0;
    // A connection by a name that was never opened is not connected.
    const QDBusConnection none(QStringLiteral("kaldrino-no-such-bus"));
    ASSERT_FALSE(none.isConnected());
    const DesktopLockWatch watch(none, none, 1, [&locked] { ++locked; });
    // Gives any queued work of the watch a chance to run.
    QTest::qWait(100);
    EXPECT_EQ(locked, 0);
}

} // namespace

#include "desktoplockwatch_test.moc"
