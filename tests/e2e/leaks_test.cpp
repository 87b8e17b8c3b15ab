// Nothing of the table leaves the running program by a door nobody
// watches: no core file, no temporary file of a stopped save, no password
// in the X primary selection, no unmarked password on the clipboard.

#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <chrono>

#include "filetestutil.h"
#include "printers.h"
#include "testpicture.h"
#include "wholeprogram.h"

namespace {

using namespace captions;

const QString kPictureName = QStringLiteral("Plage d'été.jpg");
const Entry kSample { QStringLiteral("Messagerie"), QStringLiteral("plivor") };

// An X selection as another program of the desktop sees it.
struct Selection {
    QStringList formats;
    QString text;
};

Selection readSelection(const VirtualDisplay& display, const QString& which)
{
    const QString output = display.run(QStringLiteral(KALDRINO_SELECTION_PROBE), { which });
    const qsizetype end = output.indexOf(QStringLiteral("--\n"));
    if (end < 0)
        throw E2eFailure("the selection probe said: " + output.toStdString());
    return { output.first(end).split(QLatin1Char('\n'), Qt::SkipEmptyParts), output.mid(end + 3) };
}

// Waits until the primary selection no longer holds `before`: the program
// has handled what was just done to it.
Selection primaryOnceChangedFrom(const VirtualDisplay& display, const QString& before)
{
    Selection now;
    for (int attempt = 0; attempt < 100; ++attempt) {
        now = readSelection(display, QStringLiteral("primary"));
        if (now.text != before)
            break;
        QThread::msleep(100);
    }
    return now;
}

} // namespace

TEST_F(WholeProgram, NothingOfTheTableLeaksOutOfTheRunningProgram)
{
    startDisplay(QSize(1024, 768));
    makeTestPicture(appDir() + kPictureName);
    seedVault(vaultFile(), kPictureName, picturesDir(), detailsInShownPicture(), { kSample });
    // What a save cut short by a crash left, beside the user's own copy.
    const QString leftover = appDir() + QStringLiteral("kaldrino.ini.~0a1b2c3");
    const QString usersCopy = appDir() + QStringLiteral("kaldrino.ini.old");
    for (const QString& copy : { leftover, usersCopy }) {
        ASSERT_TRUE(writeBytes(copy, readBytes(vaultFile())));
        ASSERT_TRUE(setModified(copy, std::chrono::system_clock::now() - std::chrono::hours(1)));
    }

    startProgram();
    answerMessage(kInformation, QStringLiteral("message"));
    clickSecret(detailsOnScreen(), QStringLiteral("clicks"));
    const QString table = display().waitForWindow(kTable);

    const QString limits = QString::fromUtf8(readBytes(QStringLiteral("/proc/%1/limits").arg(pid())));
    EXPECT_TRUE(limits.contains(QRegularExpression(QStringLiteral("Max core file size +0 +0 "))))
        << limits.toStdString();
    EXPECT_FALSE(QFile::exists(leftover)) << "the temporary file of the stopped save is still there";
    EXPECT_TRUE(QFile::exists(usersCopy));

    // A description selected in the cell editor goes to the primary
    // selection, as any text does.
    display().clickIn(table, tablewindow::cell(0, 1));
    display().key(QStringLiteral("Return"));
    display().key(QStringLiteral("ctrl+a"));
    EXPECT_EQ(primaryOnceChangedFrom(display(), QString()).text, kSample.first);
    display().key(QStringLiteral("Escape"));

    // A password selected there, by the keyboard or the mouse, does not.
    display().clickIn(table, tablewindow::cell(1, 1));
    display().key(QStringLiteral("Return"));
    display().key(QStringLiteral("ctrl+a"));
    shot(QStringLiteral("password-selected"));
    EXPECT_EQ(primaryOnceChangedFrom(display(), kSample.first).text, QString());
    display().key(QStringLiteral("Escape"));

    display().clickIn(table, tablewindow::cell(0, 1));
    display().key(QStringLiteral("Return"));
    display().key(QStringLiteral("ctrl+a"));
    EXPECT_EQ(primaryOnceChangedFrom(display(), QString()).text, kSample.first);
    display().key(QStringLiteral("Escape"));
    display().clickIn(table, tablewindow::cell(1, 1));
    display().key(QStringLiteral("Return"));
    const QPoint word
        = display().geometry(table).topLeft() + tablewindow::cell(1, 1).topLeft() + QPoint(12, 10);
    display().run(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(word.x()),
            QString::number(word.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
            QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1") });
    EXPECT_EQ(primaryOnceChangedFrom(display(), kSample.first).text, QString());

    // Its copy, here from the editor's own menu, is marked for clipboard
    // managers.
    const qsizetype windows = display().windowsOf(pid()).size();
    display().run(QStringLiteral("xdotool"), { QStringLiteral("click"), QStringLiteral("3") });
    for (int attempt = 0; attempt < 100 && display().windowsOf(pid()).size() == windows; ++attempt)
        QThread::msleep(100);
    shot(QStringLiteral("editor-menu"));
    // Down to the first item that can be chosen, "Couper", then "Copier".
    for (const char* key : { "Down", "Down", "Return" })
        display().key(QString::fromLatin1(key));
    Selection clipboard;
    for (int attempt = 0; attempt < 100 && clipboard.text != kSample.second; ++attempt)
        clipboard = readSelection(display(), QStringLiteral("clipboard"));
    EXPECT_EQ(clipboard.text, kSample.second);
    EXPECT_TRUE(clipboard.formats.contains(QStringLiteral("x-kde-passwordManagerHint")))
        << clipboard.formats.join(QLatin1Char(' ')).toStdString();
    display().key(QStringLiteral("Escape"));

    display().clickIn(table, tablewindow::kClose);
    expectProgramEnds();
}
