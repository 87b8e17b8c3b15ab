/*
 * Checks that the temporary name made for a file can be traced back to that file, and that no
 * other name can. The first test round-trips names through temporaryNameFor and
 * replacedByTemporary over several random values and rejects a list of near misses. The second
 * catches the temporary that replaceFileAtomically really writes by listing the folder from the
 * test hook at the rename step.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "base/fileio.h"
#include "base/temporaryname.h"
#include "filetestutil.h"
#include "tempdir.h"

namespace {

TEST(TemporaryName, TellsWhichFileItWasToReplace)
{
    // Fixed small values and the largest quint32 are always tried, and the last entry adds one
    // fresh random on each run.
    const quint32 randoms[] = { 0, 1, 35, 36, 0xFFFFFFFFu, QRandomGenerator::global()->generate() };
    for (const quint32 random : randoms) {
        for (const char* name : { "kaldrino.ini", "Plage d'été.jpg" }) {
            const QString temporary
                = QFile::decodeName(base::temporaryNameFor(QFile::encodeName(name), random));
            // Sizes are counted in QString characters, so 'é' counts once; the suffix adds exactly
            // nine characters whatever the random.
            EXPECT_EQ(temporary.size(), QString::fromUtf8(name).size() + 9) << temporary.toStdString();
            EXPECT_EQ(base::replacedByTemporary(temporary), QString::fromUtf8(name))
                << temporary.toStdString();
        }
    }

    // Names people give their own copies, and near misses.
    const char* others[] = {
        "kaldrino.ini",
        "kaldrino.ini.lock",
        "kaldrino.ini.old",
        "kaldrino.ini.backup1",
        "kaldrino.ini.1z141z4", // the form before the tilde
        "kaldrino.ini.~1z141z", // six digits
        "kaldrino.ini.~01z141z4", // eight
        "kaldrino.ini.~1Z141Z4", // upper case
        "kaldrino.ini.~1z14-z4",
        "kaldrino.ini~1z141z4",
        ".~1z141z4", // no name before it
        "",
    };
    // An empty QString is the answer for any name that is not a temporary.
    for (const char* other : others)
        EXPECT_EQ(base::replacedByTemporary(QString::fromUtf8(other)), QString()) << other;
}

// The name a replacement really gives its temporary file, seen while it is
// there.
TEST(TemporaryName, IsTheOneAReplacementWrites)
{
    TestFolder dir;
    const QString path = dir.file(QStringLiteral("kaldrino.ini"));
    ASSERT_TRUE(writeBytes(path, "[old]\r\n"));
    QStringList whileWriting;
    // The hook is called at each write step; returning false lets the step go ahead, which is why
    // replaceFileAtomically still succeeds.
    base::setWriteFailureForTesting([&](base::WriteStep step) {
        if (step == base::WriteStep::Rename)
            whileWriting = folderEntries(dir.path());
        return false;
    });
    EXPECT_TRUE(base::replaceFileAtomically(path, "[new]\r\n"));
    // Cleared so later tests write without the hook.
    base::setWriteFailureForTesting({});

    // At the rename, both the old file and its temporary are present.
    ASSERT_EQ(whileWriting.size(), 2) << whileWriting.join(QLatin1Char(' ')).toStdString();
    whileWriting.removeOne(QStringLiteral("kaldrino.ini"));
    EXPECT_EQ(base::replacedByTemporary(whileWriting.value(0)), QStringLiteral("kaldrino.ini"))
        << whileWriting.value(0).toStdString();
}

} // namespace
