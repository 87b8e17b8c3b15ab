/*
 * Tests base::copyFileOver, which copies a picture file over a target and reports any refusal as a
 * FileCopyError carrying a user-facing message. The copyError helper turns that exception into a
 * string, so each case compares one message, with empty meaning success. The FileCopy fixture
 * gives every test a source folder and a target folder, with the target fixed as photo.bmp in the
 * latter. After each call the checks look at the target's bytes, mode and inode and at the target
 * folder's listing, so a left-over temporary file or a touched older copy shows up.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "base/filecopy.h"
#include "base/fileio.h"
#include "filetestutil.h"
#include "tempdir.h"

namespace {

// What copyFileOver threw, or "" when it did not.
std::string copyError(const QString& source, const QString& target)
{
    // Only FileCopyError is caught; any other exception escapes and fails the test outright.
    try {
        base::copyFileOver(source, target);
    } catch (const base::FileCopyError& error) {
        return error.message();
    }
    return {};
}

class FileCopy : public ::testing::Test {
protected:
    TestFolder from;
    TestFolder to;
    // Members are initialised in declaration order, so this works only because to is declared
    // above it.
    const QString target = to.file("photo.bmp");
};

TEST_F(FileCopy, LandsWholeForItsOwnerOnly)
{
    // Several pieces long, so that the copy's reading loop turns.
    const std::string picture = std::string(300000, 'p') + "end";
    const struct {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        { "a new file", [] {} },
        { "over an older copy", [this] { writeBytes(target, "old"); } },
        { "over a copy others could read",
            [this] {
                writeBytes(target, "old");
                ::chmod(QFile::encodeName(target).constData(), 0644);
            } },
        { "over a copy marked read-only",
            [this] {
                writeBytes(target, "old");
                ::chmod(QFile::encodeName(target).constData(), 0400);
            } },
    };
    const QString source = from.file("photo.bmp");
    ASSERT_TRUE(writeBytes(source, picture));
    for (const auto& c : cases) {
        // Removes the previous case's copy so each arrange starts from an empty target name.
        QFile::remove(target);
        c.arrange();

        EXPECT_EQ(copyError(source, target), "") << c.what;

        EXPECT_TRUE(readBytes(target) == picture) << c.what;
        // 0600 even after 0644 and 0400 older copies: the older file's permissions are not carried
        // over to the copy.
        EXPECT_EQ(fileMode(target), 0600u) << c.what;
        // Only photo.bmp in the folder means no temporary file was left behind.
        EXPECT_EQ(folderEntries(to.path()), QStringList { "photo.bmp" }) << c.what;
    }
    // The source is unchanged after all four copies.
    EXPECT_TRUE(readBytes(source) == picture);
}

// Nothing but a regular file of a sensible size is read; each refusal comes
// at once, names its reason, and leaves the older copy and the folder as
// they were.
TEST_F(FileCopy, RefusesWhatIsNotAPictureFileAndLeavesTheOlderCopy)
{
    const struct {
        const char* what;
        std::function<QString()> source;
        std::string reason;
    } cases[] = {
        { "a missing file", [this] { return from.file("absent.bmp"); }, "Le fichier est introuvable." },
        { "a folder named like a picture",
            [this] {
                QDir().mkdir(from.file("folder.bmp"));
                return from.file("folder.bmp");
            },
            "C'est un dossier, pas un fichier." },
        { "a pipe nobody writes to",
            [this] {
                ::mkfifo(QFile::encodeName(from.file("pipe.bmp")).constData(), 0600);
                return from.file("pipe.bmp");
            },
            "Ce n'est pas un fichier ordinaire." },
        { "a link to an endless device",
            [this] {
                // The link leads to a character device, so the copy must judge the type of what
                // the link leads to; reading the device itself would never end.
                QFile::link("/dev/zero", from.file("zero.bmp"));
                return from.file("zero.bmp");
            },
            "Ce n'est pas un fichier ordinaire." },
        { "a file of 3 GiB",
            [this] {
                const QString huge = from.file("huge.bmp");
                writeBytes(huge, "");
                // off_t(3) << 30 is 3 × 2^30 = 3221225472 bytes; truncate extends the empty file
                // sparsely, so no disk space is used.
                EXPECT_EQ(::truncate(QFile::encodeName(huge).constData(), off_t(3) << 30), 0); // sparse
                return huge;
            },
            "Le fichier dépasse 256 Mo." },
        { "a file one byte over the limit",
            [this] {
                const QString big = from.file("big.bmp");
                writeBytes(big, "");
                // Exactly one byte past base::kMaxCopySize, which catches a size check that lets
                // one byte too many through.
                EXPECT_EQ(::truncate(QFile::encodeName(big).constData(), base::kMaxCopySize + 1), 0);
                return big;
            },
            "Le fichier dépasse 256 Mo." },
    };
    for (const auto& c : cases) {
        // Rewritten each time so the older copy's bytes are known before the call.
        ASSERT_TRUE(writeBytes(target, "old picture"));
        const QString source = c.source();

        // A copy that waited on the pipe would hang: a writer comes to
        // release it after a generous delay, and the test then fails.
        std::atomic<bool> done { false };
        std::atomic<bool> released { false };
        // Ticks up to 500 × 10 ms = 5 s, checking done each time. If the copy is still running
        // after that, opening the source for writing without blocking gives a reader stuck opening
        // a FIFO its writer, which lets it go on; for other sources the open fails or is closed at
        // once.
        std::thread guard([&] {
            for (int i = 0; i < 500 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (done)
                return;
            released = true;
            const int fd = ::open(QFile::encodeName(source).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        const std::string reason = copyError(source, target);
        // Set before join so the guard stops at its next tick instead of sleeping the full 5 s.
        done = true;
        guard.join();

        // released is set only when the copy took the full 5 s.
        EXPECT_FALSE(released) << c.what << ": the copy waited on its source";
        EXPECT_EQ(reason, c.reason) << c.what;
        EXPECT_EQ(readBytes(target), "old picture") << c.what;
        EXPECT_EQ(folderEntries(to.path()), QStringList { "photo.bmp" }) << c.what;
    }
}

TEST_F(FileCopy, AFailureWhileCopyingLeavesTheOlderCopyAsItWas)
{
    ASSERT_TRUE(writeBytes(target, "old picture"));
    ::chmod(QFile::encodeName(target).constData(), 0644);
    const QString source = from.file("photo.bmp");
    ASSERT_TRUE(writeBytes(source, "new picture"));

    // The disk refuses the copy.
    base::setWriteFailureForTesting([](base::WriteStep step) { return step == base::WriteStep::Write; });
    const std::string reason = copyError(source, target);
    base::setWriteFailureForTesting({});
    // The message names the target's folder as an absolute path.
    EXPECT_EQ(reason,
        "La copie n'a pas pu être écrite dans " + QFileInfo(target).absolutePath().toStdString()
            + " : disque plein ou dossier protégé en écriture.");
    EXPECT_EQ(readBytes(target), "old picture");
    // 0644 differs from the 0600 a landed copy gets, so this shows the older file was not
    // replaced.
    EXPECT_EQ(fileMode(target), 0644u) << "the older copy keeps its permissions";
    EXPECT_EQ(folderEntries(to.path()), QStringList { "photo.bmp" });

    // The source fails to read: this process's memory file reads as an
    // error at its start, where nothing is mapped.
    if (!QFileInfo::exists("/proc/self/mem"))
        GTEST_SKIP() << "no /proc";
    EXPECT_EQ(copyError("/proc/self/mem", target), "La lecture du fichier a échoué.");
    EXPECT_EQ(readBytes(target), "old picture");
    EXPECT_EQ(fileMode(target), 0644u);
    EXPECT_EQ(folderEntries(to.path()), QStringList { "photo.bmp" });
}

TEST_F(FileCopy, AFileCopiedOntoItselfStaysAsItIs)
{
    ASSERT_TRUE(writeBytes(target, "in place"));
    ::chmod(QFile::encodeName(target).constData(), 0644);
    // A copy that renamed a new file over the target would change this inode.
    const ino_t before = fileInode(target);
    ASSERT_TRUE(QFile::link(target, from.file("elsewhere.bmp"))); // a link to the copy
    ASSERT_EQ(
        ::link(QFile::encodeName(target).constData(), QFile::encodeName(to.file("hard.bmp")).constData()), 0);

    // Four spellings of the same file: the exact path, a path through "./", a symbolic link in the
    // other folder and a hard link beside it. Each must succeed without replacing or changing the
    // file.
    for (const QString& source :
        { target, to.file("./photo.bmp"), from.file("elsewhere.bmp"), to.file("hard.bmp") }) {
        EXPECT_EQ(copyError(source, target), "") << source.toStdString();
        EXPECT_EQ(fileInode(target), before) << source.toStdString() << ": replaced";
        EXPECT_EQ(readBytes(target), "in place");
        EXPECT_EQ(fileMode(target), 0644u);
    }
    // hard.bmp is a second name for the same file and is still there.
    EXPECT_EQ(folderEntries(to.path()), (QStringList { "hard.bmp", "photo.bmp" }));
}

// A link or a folder planted under the copy's name is never written
// through: what it points to stays as it was, even when it is the source.
TEST_F(FileCopy, NeverWritesThroughWhatLiesAtTheTargetName)
{
    const QString source = from.file("photo.bmp");
    ASSERT_TRUE(writeBytes(source, "new picture"));
    const ino_t sourceInode = fileInode(source);
    const mode_t sourceMode = fileMode(source);
    const QString precious = from.file("precious");
    ASSERT_TRUE(writeBytes(precious, "keep me"));
    const std::string reason = "Le dossier " + to.path().chopped(1).toStdString()
        + " contient déjà un élément de ce nom qui n'est pas un fichier ordinaire.";

    const struct {
        const char* what;
        QString pointsTo;
    } links[] = {
        { "a link to another file", precious },
        { "a link to the source", source },
    };
    // For the link to the source, writing through it would rewrite the source itself; the source's
    // inode and mode checks catch that.
    for (const auto& c : links) {
        QFile::remove(target);
        ASSERT_TRUE(QFile::link(c.pointsTo, target));

        EXPECT_EQ(copyError(source, target), reason) << c.what;

        // The link itself is left in place, still pointing where it did.
        EXPECT_EQ(QFileInfo(target).symLinkTarget(), c.pointsTo) << c.what;
        EXPECT_EQ(readBytes(precious), "keep me") << c.what;
        EXPECT_EQ(readBytes(source), "new picture") << c.what;
        EXPECT_EQ(fileInode(source), sourceInode) << c.what;
        EXPECT_EQ(fileMode(source), sourceMode) << c.what;
    }

    QFile::remove(target);
    // A folder at the target name gets the same message as a link.
    ASSERT_TRUE(QDir().mkdir(target));
    EXPECT_EQ(copyError(source, target), reason) << "a folder";
    EXPECT_EQ(folderEntries(to.path()), QStringList { "photo.bmp" });
}

} // namespace
