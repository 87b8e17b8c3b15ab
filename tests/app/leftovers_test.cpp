// The temporary files an interrupted save or picture copy left in the
// program's folder are removed at the next start, and nothing else is.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <unistd.h>

#include "app/leftovers.h"
#include "filetestutil.h"
#include "tempdir.h"

namespace {

using namespace std::chrono_literals;

TEST(IsLeftoverTemporary, OnlyAnOldTemporaryFileOfTheVaultOrAPictureOfTheUsers)
{
    const FileTime start = std::chrono::system_clock::now();
    const struct {
        const char* name;
        bool regularFile;
        bool ownedByUser;
        FileTime modified;
        bool leftover;
    } cases[] = {
        { "kaldrino.ini.~0a1b2c3", true, true, start - 1h, true },
        { "Plage d'été.jpg.~zzzzzzz", true, true, start - 1s, true },
        { "PHOTO.JPEG.~0000000", true, true, start - 1ms, true },
        { "icône.ico.~1z141z4", true, true, start - 24h, true },
        // Written since the run began, or by someone else, or not a file.
        { "kaldrino.ini.~0a1b2c3", true, true, start, false },
        { "kaldrino.ini.~0a1b2c3", true, true, start + 1s, false },
        { "kaldrino.ini.~0a1b2c3", true, false, start - 1h, false },
        { "kaldrino.ini.~0a1b2c3", false, true, start - 1h, false },
        // The vault, its lock, its previous versions, the user's own
        // copies, the old form of name.
        { "kaldrino.ini", true, true, start - 1h, false },
        { "kaldrino.ini.lock", true, true, start - 1h, false },
        { "kaldrino.ini.1", true, true, start - 1h, false },
        { "kaldrino.ini.3", true, true, start - 1h, false },
        { "kaldrino.ini.old", true, true, start - 1h, false },
        { "kaldrino.ini.1z141z4", true, true, start - 1h, false },
        { "Plage.jpg", true, true, start - 1h, false },
        // The temporary file of something the program never writes there.
        { "notes.txt.~0a1b2c3", true, true, start - 1h, false },
        { "kaldrino.svg.~0a1b2c3", true, true, start - 1h, false },
        { "kaldrino.~0a1b2c3", true, true, start - 1h, false },
    };
    for (const auto& c : cases) {
        const FolderEntry entry { QString::fromUtf8(c.name), c.regularFile, c.ownedByUser, c.modified };
        EXPECT_EQ(IsLeftoverTemporary(entry, start), c.leftover)
            << c.name << (c.regularFile ? "" : ", not a file") << (c.ownedByUser ? "" : ", someone else's")
            << ", written "
            << std::chrono::duration_cast<std::chrono::milliseconds>(c.modified - start).count()
            << " ms after the start";
    }
}

TEST(RemoveLeftoverTemporaries, RemovesTheLeftoversOfAFolderAndNothingElse)
{
    TestFolder app;
    TestFolder elsewhere;
    const FileTime start = std::chrono::system_clock::now();
    const FileTime before = start - 1h;

    const QStringList leftovers { "kaldrino.ini.~0a1b2c3", "Plage d'été.jpg.~zzzzzzz" };
    QStringList kept { "kaldrino.ini", "kaldrino.ini.lock", "kaldrino.ini.old", "Plage d'été.jpg", "kaldrino",
        "kaldrino.ini.~newer00" };
    for (const QString& name : leftovers + kept) {
        ASSERT_TRUE(writeBytes(app.file(name), "[secret]\r\nplivor\r\n"));
        ASSERT_TRUE(setModified(app.file(name), name.endsWith("newer00") ? start + 1s : before));
    }
    // A link and a folder of a leftover's name: the link stays, and so does
    // the file it leads to.
    const QString target = elsewhere.file("kaldrino.ini.~1111111");
    ASSERT_TRUE(writeBytes(target, "someone's"));
    ASSERT_TRUE(setModified(target, before));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                  QFile::encodeName(app.file("kaldrino.ini.~2222222")).constData()),
        0);
    ASSERT_TRUE(setModified(app.file("kaldrino.ini.~2222222"), before));
    ASSERT_TRUE(QDir().mkdir(app.file("kaldrino.ini.~3333333")));
    ASSERT_TRUE(setModified(app.file("kaldrino.ini.~3333333"), before));
    kept << "kaldrino.ini.~2222222"
         << "kaldrino.ini.~3333333";
    // Another user's file, where the test may give one away.
    if (runningAsRoot()) {
        ASSERT_TRUE(writeBytes(app.file("kaldrino.ini.~4444444"), "theirs"));
        ASSERT_EQ(::lchown(QFile::encodeName(app.file("kaldrino.ini.~4444444")).constData(), 4321, 4321), 0);
        ASSERT_TRUE(setModified(app.file("kaldrino.ini.~4444444"), before));
        kept << "kaldrino.ini.~4444444";
    }

    QStringList removed = RemoveLeftoverTemporaries(app.path(), start);
    removed.sort();
    QStringList expectedRemoved = leftovers;
    expectedRemoved.sort();
    EXPECT_EQ(removed, expectedRemoved);
    kept.sort();
    EXPECT_EQ(folderEntries(app.path()), kept);
    EXPECT_EQ(readBytes(target), "someone's");

    EXPECT_TRUE(RemoveLeftoverTemporaries(app.file("absent/"), start).isEmpty());
}

} // namespace
