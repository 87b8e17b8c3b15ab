// The archive a user downloads: made by cpack from the build folder,
// unpacked into a folder of the user's own, and started from there.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "printers.h"
#include "wholeprogram.h"

namespace {

// Runs a command to its end; returns its output, or fails the test.
QString runToEnd(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
    const QString& folder)
{
    QProcess process;
    dieWithParent(process);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(180000);
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_TRUE(ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << " " << arguments.join(QLatin1Char(' ')).toStdString() << ":\n"
        << output.toStdString();
    return output;
}

QString textOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST_F(WholeProgram, TheArchiveUnpacksIntoAFolderThatRuns)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString packs = work.filePath(QStringLiteral("packs"));
    QDir().mkpath(packs);
    runToEnd(QStringLiteral("cpack"),
        { QStringLiteral("-G"), QStringLiteral("TGZ"), QStringLiteral("--config"),
            QStringLiteral(KALDRINO_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), packs },
        env, packs);
    const QString name = QStringLiteral("kaldrino-" KALDRINO_VERSION "-linux-x86_64");
    const QString archive = packs + QLatin1Char('/') + name + QStringLiteral(".tar.gz");
    ASSERT_TRUE(QFileInfo::exists(archive)) << "cpack made no " << archive.toStdString();

    // Unpacked by its user into a folder whose name needs quoting.
    const QString mine = work.filePath(QStringLiteral("Mes programmes à moi"));
    QDir().mkpath(mine);
    runToEnd(QStringLiteral("tar"), { QStringLiteral("-xzf"), archive }, env, mine);
    const QString folder = mine + QLatin1Char('/') + name + QLatin1Char('/');
    const QStringList expected { QStringLiteral("add-desktop-entry.sh"), QStringLiteral("kaldrino"),
        QStringLiteral("kaldrino-guide.html"), QStringLiteral("kaldrino.desktop"),
        QStringLiteral("kaldrino.svg") };
    EXPECT_EQ(
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name), expected)
        << "the archive holds more or less than the portable folder";

    // Stripped: neither debugging information nor a symbol table.
    const QString sections = runToEnd(QStringLiteral("readelf"),
        { QStringLiteral("-S"), QStringLiteral("-W"), folder + QStringLiteral("kaldrino") }, env, folder);
    EXPECT_FALSE(sections.contains(QLatin1String(".debug_info")))
        << "the executable keeps its debugging information";
    EXPECT_FALSE(sections.contains(QLatin1String(".symtab"))) << "the executable is not stripped";
    EXPECT_LT(QFileInfo(folder + QStringLiteral("kaldrino")).size(), 4 * 1024 * 1024);

    // Hardened: a position-independent executable, its relocations
    // read-only once loaded (full RELRO: bound now), stack canaries, and
    // the C library's checked functions in place of the plain ones.
    const QString executable = folder + QStringLiteral("kaldrino");
    const QString header
        = runToEnd(QStringLiteral("readelf"), { QStringLiteral("-h"), executable }, env, folder);
    EXPECT_TRUE(header.contains(QLatin1String("Position-Independent Executable"))) << header.toStdString();
    const QString segments = runToEnd(
        QStringLiteral("readelf"), { QStringLiteral("-l"), QStringLiteral("-W"), executable }, env, folder);
    EXPECT_TRUE(segments.contains(QLatin1String("GNU_RELRO"))) << "no RELRO segment";
    const QString dynamic
        = runToEnd(QStringLiteral("readelf"), { QStringLiteral("-d"), executable }, env, folder);
    static const QRegularExpression boundNow(
        QStringLiteral("\\(FLAGS\\) +BIND_NOW|\\(FLAGS_1\\) +Flags:.*\\bNOW\\b"));
    EXPECT_TRUE(dynamic.contains(boundNow)) << "relocations are bound lazily (partial RELRO):\n"
                                            << dynamic.toStdString();
    const QString symbols = runToEnd(QStringLiteral("readelf"),
        { QStringLiteral("--dyn-syms"), QStringLiteral("-W"), executable }, env, folder);
    EXPECT_TRUE(symbols.contains(QLatin1String(" __stack_chk_fail@"))) << "no stack protector";
    static const QRegularExpression checked(QStringLiteral(" __(?!stack_)\\w+_chk@"));
    EXPECT_TRUE(symbols.contains(checked)) << "no checked function of _FORTIFY_SOURCE is called";

    // The entry in the archive names no packing folder; the user's script
    // names the folder it was unpacked in.
    EXPECT_FALSE(
        textOf(folder + QStringLiteral("kaldrino.desktop")).contains(QLatin1String("_CPack_Packages")));
    const QString home = work.filePath(QStringLiteral("home"));
    QProcessEnvironment userEnv = env;
    userEnv.insert(QStringLiteral("HOME"), home);
    userEnv.remove(QStringLiteral("XDG_DATA_HOME"));
    runToEnd(QStringLiteral("sh"), { folder + QStringLiteral("add-desktop-entry.sh") }, userEnv,
        home.section(QLatin1Char('/'), 0, -2));
    const QString menuEntry = textOf(home + QStringLiteral("/.local/share/applications/kaldrino.desktop"));
    EXPECT_TRUE(menuEntry.contains(QStringLiteral("\nExec=\"") + folder + QStringLiteral("kaldrino\"\n")))
        << menuEntry.toStdString();
    EXPECT_TRUE(menuEntry.contains(QStringLiteral("\nIcon=") + folder + QStringLiteral("kaldrino.svg\n")))
        << menuEntry.toStdString();
    EXPECT_EQ(textOf(folder + QStringLiteral("kaldrino.desktop")), menuEntry);

    // Named by a relative path with CDPATH exported, the script still finds
    // its own folder, not one of the same name that CDPATH leads to.
    const QString menuEntryPath = home + QStringLiteral("/.local/share/applications/kaldrino.desktop");
    const QString decoys = work.filePath(QStringLiteral("ailleurs"));
    QDir().mkpath(decoys + QLatin1Char('/') + name);
    QProcessEnvironment withCdpath = userEnv;
    withCdpath.insert(QStringLiteral("CDPATH"), decoys);
    QFile::remove(menuEntryPath);
    runToEnd(QStringLiteral("sh"), { name + QStringLiteral("/add-desktop-entry.sh") }, withCdpath, mine);
    EXPECT_EQ(textOf(menuEntryPath), menuEntry);

    // A folder whose name holds a tab or a line break, even a last one,
    // cannot be named in an entry: the script says so and writes nothing.
    for (const QString& odd : { QStringLiteral("Mes\tprogrammes"), QStringLiteral("Mes\nprogrammes"),
             QStringLiteral("Mes programmes\n") }) {
        const QString copy = work.filePath(odd) + QLatin1Char('/');
        QDir().mkpath(copy);
        for (const QString& file :
            { QStringLiteral("add-desktop-entry.sh"), QStringLiteral("kaldrino.desktop") })
            QFile::copy(folder + file, copy + file);
        QFile::remove(menuEntryPath);
        QProcess script;
        dieWithParent(script);
        script.setProcessEnvironment(userEnv);
        script.start(QStringLiteral("sh"), { copy + QStringLiteral("add-desktop-entry.sh") });
        ASSERT_TRUE(script.waitForFinished(30000));
        const std::string shown = QString(odd)
                                      .replace(QLatin1Char('\t'), QStringLiteral("\\t"))
                                      .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
                                      .toStdString();
        EXPECT_NE(script.exitCode(), 0) << shown;
        EXPECT_TRUE(script.readAllStandardError().contains("line break or a tab")) << shown;
        EXPECT_FALSE(QFile::exists(menuEntryPath)) << shown;
        EXPECT_EQ(textOf(copy + QStringLiteral("kaldrino.desktop")), menuEntry) << shown;
    }

    // The unpacked program starts from its folder and opens its first window.
    startDisplay(QSize(1024, 768));
    QDir().mkpath(home);
    QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        ProgramRun run(folder + QStringLiteral("kaldrino"), display(), home,
            work.filePath(QStringLiteral("program.log")));
        display().waitForWindow(captions::kSetup, std::chrono::seconds(30));
        shot(QStringLiteral("unpacked-setup-dialog"));
    }
}
