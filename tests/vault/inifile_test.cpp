/*
 * Exercises TIniFile, which reads a vault file through ProfileFile and keeps writes in memory
 * until UpdateFile. UpdateFile saves by creating a temporary file, writing, syncing and renaming
 * it over the original. Handlers opened on a file while another is alive share its content, and
 * only the outermost one writes to disk. base::setWriteFailureForTesting installs a hook called at
 * each write step, which fails that step by returning true. base::setVersionClockForTesting sets
 * the time used when the replaced file is kept as a version. The failure tests require a
 * VaultWriteError, the old file intact and no temporary file left.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

#include "base/fileio.h"
#include "base/kaldrinoerror.h"
#include "filetestutil.h"
#include "tempdir.h"
#include "vault/inifile.h"
#include "vault/profilefile.h"

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        base::setWriteFailureForTesting({});
        base::setVersionClockForTesting({});
    }

    // Counts the replacements that reach the rename step.
    void countRenames()
    {
        // The count lives in a shared_ptr so that the hook lambda and the fixture each hold it,
        // whichever outlives the other.
        auto count = std::make_shared<int>(0);
        m_renames = count;
        base::setWriteFailureForTesting([count](base::WriteStep step) {
            if (step == base::WriteStep::Rename)
                ++*count;
            return false;
        });
    }
    // Returns 0 when countRenames was never called.
    int renames() const { return m_renames ? *m_renames : 0; }

    TestFolder dir;
    QString path = dir.file("kaldrino.ini");
    std::shared_ptr<int> m_renames;
};

TEST_F(IniFileTest, AbsentFileReadsEmptyAndIsCreatedForItsOwnerOnly)
{
    {
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadEntry("config", "image"), "");
        EXPECT_FALSE(ini.SectionHasKeys("config"));
        ini.WriteEntry("config", "image", "photo.jpg");
        // Section and key names match without regard to case.
        EXPECT_EQ(ini.ReadEntry("CONFIG", "Image"), "photo.jpg");
        EXPECT_FALSE(QFile::exists(path)) << "written before UpdateFile";
        ini.UpdateFile();
    }
    EXPECT_EQ(readBytes(path), "[config]\r\nimage=photo.jpg\r\n");
    // The new file is readable and writable by its owner only.
    EXPECT_EQ(fileMode(path), 0600u);
    EXPECT_EQ(folderEntries(dir.path()), QStringList { "kaldrino.ini" }) << "a temporary file was left";
}

// A vault others could read is theirs no more once saved.
TEST_F(IniFileTest, RewrittenFileBecomesOwnerOnly)
{
    writeBytes(path, "[config]\r\nimage=a.jpg\r\n");
    ::chmod(QFile::encodeName(path).constData(), 0644);
    TIniFile ini(path);
    ini.WriteEntry("config", "image", "b.jpg");
    ini.UpdateFile();
    EXPECT_EQ(fileMode(path), 0600u);
    EXPECT_EQ(readBytes(path), "[config]\r\nimage=b.jpg\r\n");
}

TEST_F(IniFileTest, HandlerWithoutUpdateFileLeavesNothing)
{
    writeBytes(path, "[config]\r\nimage=a.jpg\r\n");
    {
        TIniFile ini(path);
        ini.WriteEntry("config", "image", "b.jpg");
        ini.ClearSection("config");
    }
    // Dropping a handler without UpdateFile discards its writes and the cleared section. The next
    // handler must not see them through any content kept in memory either.
    EXPECT_EQ(readBytes(path), "[config]\r\nimage=a.jpg\r\n");
    TIniFile next(path);
    EXPECT_EQ(next.ReadEntry("config", "image"), "a.jpg") << "a later handler saw dropped writes";
}

// Every save keeps the file it replaces as a version; a save asked to
// delete the versions does so once, whichever object on the file asked.
TEST_F(IniFileTest, SavesKeepThePreviousFileOrDeleteTheVersionsWhenAsked)
{
    // Saves here are dated two minutes ahead of the real clock, through the hook the version code
    // reads its time from.
    base::setVersionClockForTesting(
        [] { return std::chrono::system_clock::now() + std::chrono::minutes(2); });
    const QString first = path + ".1";
    writeBytes(path, "[s]\r\nk=1\r\n");
    {
        TIniFile ini(path);
        ini.WriteEntry("s", "k", "2");
        ini.UpdateFile();
    }
    // The first save kept the replaced file, k=1, as path + ".1".
    EXPECT_EQ(readBytes(first), "[s]\r\nk=1\r\n");
    {
        TIniFile outer(path);
        {
            TIniFile inner(path);
            inner.WriteEntry("s", "k", "3");
            // The inner handler asks for the deletion, but being nested it does not write, so the
            // request waits for outer.
            inner.DeletePreviousVersions();
            inner.UpdateFile();
        }
        EXPECT_TRUE(QFile::exists(first)) << "an inner object wrote";
        outer.UpdateFile();
        // outer's save wrote inner's k=3 and, as asked, deleted the versions, keeping none of the
        // replaced k=2 file.
        EXPECT_EQ(folderEntries(dir.path()), QStringList { "kaldrino.ini" });
        outer.WriteEntry("s", "k", "4");
        outer.UpdateFile();
    }
    // The deletion applied to one save only: the next save again kept the replaced file, k=3.
    EXPECT_EQ(readBytes(first), "[s]\r\nk=3\r\n");
    EXPECT_EQ(readBytes(path), "[s]\r\nk=4\r\n");
}

// The last handler's content is kept in memory, but any change made to the
// file since, even of one byte, is what the next handler reads.
TEST_F(IniFileTest, EveryHandlerReadsTheFileAgain)
{
    // The "one byte" change keeps the file's size, so noticing it cannot rest on the size alone.
    const struct {
        const char* change;
        std::function<void()> make;
        const char* k;
        const char* j;
    } changes[] = {
        { "one byte", [&] { writeBytes(path, "[s]\r\nk=7\r\n"); }, "7", "" },
        { "longer", [&] { writeBytes(path, "[s]\r\nk=7\r\nj=1\r\n"); }, "7", "1" },
        { "shorter", [&] { writeBytes(path, "[s]\r\nk=\r\n"); }, "", "" },
        { "LF line ends", [&] { writeBytes(path, "[s]\nk=1\nj=2\n"); }, "1", "2" },
        { "removed", [&] { QFile::remove(path); }, "", "" },
        { "a folder",
            [&] {
                QFile::remove(path);
                QDir().mkdir(path);
            },
            "", "" },
    };
    // Each change is tried after a handler that only read and after one that wrote, since either
    // could leave content kept in memory.
    for (bool wrote : { false, true }) {
        for (const auto& c : changes) {
            // Removes the folder left by the "a folder" change so that writeBytes can create the
            // file again; it does nothing when path is a file.
            QDir().rmdir(path);
            writeBytes(path, "[s]\r\nk=0\r\n");
            {
                TIniFile ini(path);
                ASSERT_EQ(ini.ReadEntry("s", "k"), "0");
                if (wrote) {
                    ini.WriteEntry("s", "k", "1");
                    ini.UpdateFile();
                }
            }
            // The change is made after the handler is gone and before the next one opens the file.
            c.make();
            TIniFile next(path);
            const char* after = wrote ? " after a write" : " after a read";
            EXPECT_EQ(next.ReadEntry("s", "k"), c.k) << c.change << after;
            EXPECT_EQ(next.ReadEntry("s", "j"), c.j) << c.change << after;
        }
    }
}

// What a handler wrote reads in the next one as the file reads, even where
// a line does not read back as it was written.
TEST_F(IniFileTest, NextHandlerReadsWhatTheFileHolds)
{
    {
        TIniFile ini(path);
        // Each of these pairs parses back differently from how it was written. The keys checked
        // include "a" and "y", the names the split lines could produce.
        ini.WriteEntry("s", "blanks", "  v  ");
        ini.WriteEntry("s", "a=b", "c");
        ini.WriteEntry("s", "broken", "x\r\ny=z");
        ini.UpdateFile();
    }
    const ProfileFile file = ProfileFile::parse(readBytes(path));
    // next is compared with a fresh parse of the bytes on disk, not with the values that were
    // written.
    TIniFile next(path);
    for (const char* key : { "blanks", "a", "a=b", "broken", "y" })
        EXPECT_EQ(next.ReadEntry("s", key), file.read("s", key)) << key;
}

TEST_F(IniFileTest, NestedHandlersShareOneWrite)
{
    countRenames();
    {
        TIniFile outer(path);
        outer.WriteEntry("s", "a", "1");
        {
            // The same file under another spelling of its path.
            TIniFile inner(dir.path() + "./kaldrino.ini");
            // The inner handler sees outer's unsaved write, so both work on one shared content.
            EXPECT_EQ(inner.ReadEntry("s", "a"), "1");
            inner.WriteEntry("s", "b", "2");
            // inner's UpdateFile writes nothing. Its change is saved by outer's UpdateFile in the
            // single rename.
            inner.UpdateFile();
            EXPECT_EQ(renames(), 0) << "an inner handler wrote the file";
        }
        EXPECT_EQ(outer.ReadEntry("s", "b"), "2");
        outer.UpdateFile();
        EXPECT_EQ(renames(), 1);
    }
    EXPECT_EQ(readBytes(path), "[s]\r\na=1\r\nb=2\r\n");
}

TEST_F(IniFileTest, NothingIsWrittenWhenNothingChanged)
{
    writeBytes(path, "[s]\nk=1\n");
    countRenames();
    {
        TIniFile ini(path);
        // Writing the value already held and clearing an absent section are no change, so the file
        // keeps its LF line ends instead of being rewritten with CRLF.
        ini.WriteEntry("s", "k", "1");
        ini.ClearSection("absent");
        ini.UpdateFile();
    }
    EXPECT_EQ(renames(), 0);
    EXPECT_EQ(readBytes(path), "[s]\nk=1\n");
}

TEST_F(IniFileTest, SymbolicLinkStaysALink)
{
    const QString real = dir.file("real.ini");
    writeBytes(real, "[s]\r\nk=1\r\n");
    ASSERT_TRUE(QFile::link(real, path));
    TIniFile ini(path);
    ini.WriteEntry("s", "k", "2");
    // The save replaces the link's target, not the link itself.
    ini.UpdateFile();
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(readBytes(real), "[s]\r\nk=2\r\n");
}

// Every way a write can fail: the error names the full path, the old file
// is intact and no temporary file stays behind.
class IniFileWriteFailure : public IniFileTest {
protected:
    // The handler is created here so that each call starts from the file's current bytes. FAIL()
    // returns from this function, so a save that succeeds skips the remaining check.
    void expectWriteFails(const QString& iniPath, const std::string& original)
    {
        TIniFile ini(iniPath);
        ini.WriteEntry("s", "k", "new");
        try {
            ini.UpdateFile();
            FAIL() << "the write succeeded";
        } catch (const VaultWriteError& e) {
            // The message is the fixed text followed by the path exactly as it was given to the
            // handler.
            EXPECT_EQ(e.message(), "Impossible d'écrire dans " + iniPath.toStdString());
        }
        EXPECT_EQ(readBytes(iniPath), original);
    }
    const std::string original = "[s]\r\nk=old\r\n";
};

TEST_F(IniFileWriteFailure, AtEveryStep)
{
    // Each of the four steps fails in turn, and the failing step's number goes into the message.
    for (auto failing : { base::WriteStep::CreateTemp, base::WriteStep::Write, base::WriteStep::Sync,
             base::WriteStep::Rename }) {
        writeBytes(path, original);
        base::setWriteFailureForTesting([failing](base::WriteStep step) { return step == failing; });
        expectWriteFails(path, original);
        EXPECT_EQ(folderEntries(dir.path()), QStringList { "kaldrino.ini" }) << "step " << int(failing);
    }
}

TEST_F(IniFileWriteFailure, ReadOnlyFile)
{
    writeBytes(path, original);
    ::chmod(QFile::encodeName(path).constData(), 0444);
    expectWriteFails(path, original);
    // A failed save leaves the file's mode as it was, here read-only.
    EXPECT_EQ(fileMode(path), 0444u);
}

TEST_F(IniFileWriteFailure, FolderThatIsAFile)
{
    const QString notAFolder = dir.file("plain");
    writeBytes(notAFolder, "x");
    const QString iniPath = notAFolder + "/kaldrino.ini";
    // The parent of the vault path is a regular file, so no vault exists and the content expected
    // afterwards is empty.
    expectWriteFails(iniPath, "");
    EXPECT_EQ(readBytes(notAFolder), "x");
}

TEST_F(IniFileWriteFailure, FolderRemovedAndReplacedByAFile)
{
    const QString folder = dir.file("app");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString iniPath = folder + "/kaldrino.ini";
    // The handler is opened while the folder exists, and the folder is replaced by a file only
    // before the save.
    TIniFile ini(iniPath);
    ini.WriteEntry("s", "k", "new");
    ASSERT_TRUE(QDir(folder).removeRecursively());
    writeBytes(folder, "x");
    EXPECT_THROW(ini.UpdateFile(), VaultWriteError);
    EXPECT_EQ(readBytes(folder), "x");
}

TEST_F(IniFileWriteFailure, VaultPathIsAFolder)
{
    ASSERT_TRUE(QDir().mkdir(path));
    TIniFile ini(path);
    // A folder at the vault path reads as an empty vault, and the save never replaces it.
    EXPECT_EQ(ini.ReadEntry("s", "k"), "");
    ini.WriteEntry("s", "k", "new");
    EXPECT_THROW(ini.UpdateFile(), VaultWriteError);
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(IniFileWriteFailure, SomethingElseThanAFileIsNeverReplaced)
{
    // A pipe is there but cannot be read as a file: reading must not
    // block, and nothing may replace it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadEntry("s", "k"), "");
    ini.WriteEntry("s", "k", "new");
    EXPECT_THROW(ini.UpdateFile(), VaultWriteError);
    EXPECT_FALSE(QFileInfo(path).isFile());
}

TEST_F(IniFileWriteFailure, UnreadableFileIsNeverReplaced)
{
    if (runningAsRoot())
        GTEST_SKIP() << "root reads any file";
    writeBytes(path, original);
    ::chmod(QFile::encodeName(path).constData(), 0200);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadEntry("s", "k"), "");
    ini.WriteEntry("s", "other", "1");
    EXPECT_THROW(ini.UpdateFile(), VaultWriteError);
    ::chmod(QFile::encodeName(path).constData(), 0600);
    EXPECT_EQ(readBytes(path), original);
}

TEST_F(IniFileWriteFailure, UnwritableFolder)
{
    if (runningAsRoot())
        GTEST_SKIP() << "root writes into any folder";
    writeBytes(path, original);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0500);
    expectWriteFails(path, original);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EXPECT_EQ(folderEntries(dir.path()), QStringList { "kaldrino.ini" });
}

TEST_F(IniFileWriteFailure, ContentTheReaderWouldRefuseIsNeverWritten)
{
    writeBytes(path, original);
    TIniFile ini(path);
    // Each value is 1 MiB, and i runs from 0 up to kMaxVaultBytes / 1 MiB inclusive. That is one
    // value more than fits, so the content is over the size the reader accepts.
    const std::string value(1 << 20, 'v');
    for (int i = 0; i <= base::kMaxVaultBytes / qint64(value.size()); ++i)
        ini.WriteEntry("s", "k" + std::to_string(i), value);
    EXPECT_THROW(ini.UpdateFile(), VaultWriteError);
    EXPECT_EQ(readBytes(path), original);
    EXPECT_EQ(folderEntries(dir.path()), QStringList { "kaldrino.ini" });
}

TEST_F(IniFileWriteFailure, FailedHandlerCanRetry)
{
    writeBytes(path, original);
    TIniFile ini(path);
    ini.WriteEntry("s", "k", "new");
    base::setWriteFailureForTesting([](base::WriteStep step) { return step == base::WriteStep::Rename; });
    // After a failed rename the handler still holds its change, so a second UpdateFile with the
    // hook cleared saves it.
    EXPECT_THROW(ini.UpdateFile(), VaultWriteError);
    base::setWriteFailureForTesting({});
    ini.UpdateFile();
    EXPECT_EQ(readBytes(path), "[s]\r\nk=new\r\n");
}

} // namespace
