/*
 * Tests base::fileHolds, which tells whether a path is a regular file holding exactly the given
 * bytes, and the two atomic replacement functions. replaceFileAtomically takes either bytes or a
 * producer that streams them through put. replaceFileAtomicallyNoLink refuses any symbolic link at
 * the path. Failures show up as the producer's exception passing through or as a false return, and
 * afterwards the tests check the old file's bytes, its mode and the folder listing.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "base/fileio.h"
#include "filetestutil.h"
#include "tempdir.h"

namespace {

TEST(FileHolds, OnlyTheSameBytesInARegularFile)
{
    TestFolder dir;
    const QString path = dir.file("kaldrino.ini");
    // Longer than one piece read, so that a difference far in counts.
    const std::string content = std::string(200000, 'x') + "[s]\r\nk=1\r\n";
    // Every case differs only at the end or in length, so a check that stopped early or compared a
    // prefix would wrongly report true.
    const struct {
        const char* what;
        std::string bytes;
        bool holds;
    } cases[] = {
        { "the same bytes", content, true },
        { "the last byte changed", content.substr(0, content.size() - 1) + "!", false },
        { "one byte more", content + "\n", false },
        { "one byte less", content.substr(0, content.size() - 1), false },
        { "empty", "", false },
    };
    for (const auto& c : cases) {
        writeBytes(path, c.bytes);
        EXPECT_EQ(base::fileHolds(path, content), c.holds) << c.what;
    }
    writeBytes(path, "");
    // An empty regular file holds the empty string; below, an absent path, a folder and a pipe do
    // not.
    EXPECT_TRUE(base::fileHolds(path, ""));

    QFile::remove(path);
    EXPECT_FALSE(base::fileHolds(path, "")) << "absent";
    ASSERT_TRUE(QDir().mkdir(path));
    EXPECT_FALSE(base::fileHolds(path, "")) << "a folder";
    ASSERT_TRUE(QDir().rmdir(path));
    // A pipe nobody writes to: never waited on.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // false comes back at once instead of blocking on the open.
    EXPECT_FALSE(base::fileHolds(path, "")) << "a pipe";
}

TEST(ReplaceFile, AProducerThatThrowsLeavesTheOldFileAndNoTemporary)
{
    TestFolder dir;
    const QString path = dir.file("kaldrino.ini");
    ASSERT_TRUE(writeBytes(path, "[old]\r\n"));
    struct Refused { };
    // The producer puts 100000 bytes before throwing, so the temporary file already holds data
    // when Refused passes out unchanged.
    EXPECT_THROW(base::replaceFileAtomically(path,
                     [](const std::function<void(std::string_view)>& put) {
                         put(std::string(100000, 'n'));
                         throw Refused {};
                     }),
        Refused);
    EXPECT_EQ(readBytes(path), "[old]\r\n");
    // Only the original name remains: the partly written temporary file was removed.
    EXPECT_EQ(folderEntries(dir.path()), QStringList { "kaldrino.ini" });
}

// An export goes where the user said, never where a link there leads, even
// a link of the user's own that the vault's rule would follow.
TEST(ReplaceFile, TheNoLinkReplacementRefusesEveryLink)
{
    TestFolder dir;
    const QString target = dir.file("cible.txt");
    ASSERT_TRUE(writeBytes(target, "cible"));
    const QString link = dir.file("export.csv");
    ASSERT_TRUE(QFile::link(target, link));
    const QString dangling = dir.file("nulle-part.csv");
    ASSERT_TRUE(QFile::link(dir.file("absent.txt"), dangling));

    // Both a link to an existing file and a dangling link are refused.
    EXPECT_FALSE(base::replaceFileAtomicallyNoLink(link, "nouveau"));
    EXPECT_FALSE(base::replaceFileAtomicallyNoLink(dangling, "nouveau"));
    EXPECT_EQ(readBytes(target), "cible");
    // The dangling link's target was not created through it.
    EXPECT_FALSE(QFile::exists(dir.file("absent.txt")));
    // The other function writes through the link to its target.
    EXPECT_TRUE(base::replaceFileAtomically(link, "suivi")) << "the vault's rule follows the user's own link";
    EXPECT_EQ(readBytes(target), "suivi");

    // A new file and an existing one, left 0644 by another program, end 0600.
    const QString fresh = dir.file("neuf.csv");
    EXPECT_TRUE(base::replaceFileAtomicallyNoLink(fresh, "a"));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
    // export.csv still points here, but target itself is a regular file, so the no-link rule
    // accepts it.
    EXPECT_TRUE(base::replaceFileAtomicallyNoLink(target, "b"));
    for (const QString& path : { fresh, target })
        EXPECT_EQ(fileMode(path), mode_t(0600)) << path.toStdString();
    EXPECT_EQ(readBytes(target), "b");
}

} // namespace
