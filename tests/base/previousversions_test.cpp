// The previous versions kept beside the vault by its atomic replacement.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

#include "base/fileio.h"
#include "filetestutil.h"
#include "tempdir.h"

namespace {

using namespace std::chrono_literals;
using base::PreviousVersions;

const QStringList kVaultAndVersions { "kaldrino.ini", "kaldrino.ini.1", "kaldrino.ini.2", "kaldrino.ini.3" };

class PreviousVersionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        base::setVersionClockForTesting([this] { return std::chrono::system_clock::now() + m_ahead; });
    }
    void TearDown() override
    {
        base::setVersionClockForTesting({});
        base::setWriteFailureForTesting({});
    }

    // From now on every save comes more than a minute after the newest
    // version was made; or the clock was set back by as much.
    void minutesApart() { m_ahead = base::kVersionInterval + 1s; }
    void clockSetBack() { m_ahead = -(base::kVersionInterval + 1s); }

    bool save(const std::string& content, PreviousVersions versions = PreviousVersions::Keep)
    {
        return base::replaceFileAtomically(
            path, [&content](const std::function<void(std::string_view)>& put) { put(content); }, versions);
    }

    QString version(int number) const { return path + "." + QString::number(number); }

    // The contents of versions 1 to 3, "-" for one that is not there.
    std::vector<std::string> versions() const
    {
        std::vector<std::string> contents;
        for (int number = 1; number <= 3; ++number)
            contents.push_back(QFileInfo::exists(version(number)) ? readBytes(version(number)) : "-");
        return contents;
    }

    // A vault and three versions, as earlier saves left them.
    void writeVaultAndVersions(const std::string& vault)
    {
        ASSERT_TRUE(writeBytes(path, vault));
        ASSERT_TRUE(writeBytes(version(1), "a"));
        ASSERT_TRUE(writeBytes(version(2), "b"));
        ASSERT_TRUE(writeBytes(version(3), "c"));
    }

    TestFolder dir;
    QString path = dir.file("kaldrino.ini");

private:
    std::chrono::system_clock::duration m_ahead {};
};

using Strings = std::vector<std::string>;

TEST_F(PreviousVersionsTest, TheThreeNewestAreKeptNewestFirstForTheirOwnerOnly)
{
    ASSERT_TRUE(save("v0"));
    EXPECT_EQ(folderEntries(dir.path()), QStringList { "kaldrino.ini" })
        << "nothing to keep at the first save";

    // A vault others could read, larger than one piece of a copy, written
    // at a known time.
    const std::string v0 = std::string(200000, 'x') + "v0";
    ASSERT_TRUE(writeBytes(path, v0));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const auto written = std::chrono::system_clock::from_time_t(1'700'000'000);
    ASSERT_TRUE(setModified(path, written));
    minutesApart();

    ASSERT_TRUE(save("v1"));
    EXPECT_EQ(versions(), (Strings { v0, "-", "-" }));
    EXPECT_EQ(QFileInfo(version(1)).lastModified().toSecsSinceEpoch(), 1'700'000'000)
        << "a version shows when it was saved";
    ASSERT_TRUE(save("v2"));
    EXPECT_EQ(versions(), (Strings { "v1", v0, "-" }));
    ASSERT_TRUE(save("v3"));
    EXPECT_EQ(versions(), (Strings { "v2", "v1", v0 }));
    ASSERT_TRUE(save("v4"));
    EXPECT_EQ(versions(), (Strings { "v3", "v2", "v1" }));

    EXPECT_EQ(readBytes(path), "v4");
    EXPECT_EQ(folderEntries(dir.path()), kVaultAndVersions) << "a temporary file was left";
    for (const QString& name : kVaultAndVersions)
        EXPECT_EQ(fileMode(dir.file(name)), 0600u) << name.toStdString();
}

TEST_F(PreviousVersionsTest, ABurstOfSavesKeepsTheStateFromBeforeIt)
{
    ASSERT_TRUE(writeBytes(path, "before"));
    for (const char* content : { "v1", "v2", "v3", "v4", "v5" })
        ASSERT_TRUE(save(content));
    EXPECT_EQ(versions(), (Strings { "before", "-", "-" }));
    EXPECT_EQ(readBytes(path), "v5");

    clockSetBack();
    ASSERT_TRUE(save("v6"));
    EXPECT_EQ(versions(), (Strings { "v5", "before", "-" })) << "a version dated ahead stopped the keeping";
}

// Going back: the user renames version 1 to the vault's name; the next
// version fills its place and the older ones stay.
TEST_F(PreviousVersionsTest, AVersionTakenBackLeavesAPlaceTheNextOneFills)
{
    writeVaultAndVersions("bad");
    ASSERT_EQ(::rename(QFile::encodeName(version(1)).constData(), QFile::encodeName(path).constData()), 0);
    minutesApart();
    ASSERT_TRUE(save("new"));
    EXPECT_EQ(versions(), (Strings { "a", "b", "c" }));
    EXPECT_EQ(readBytes(path), "new");
}

// Beyond a link of the user's own the versions lie beside the file itself,
// which is the one they are versions of.
TEST_F(PreviousVersionsTest, BesideTheFileALinkLeadsTo)
{
    TestFolder elsewhere;
    const QString real = elsewhere.file("coffre.ini");
    ASSERT_TRUE(writeBytes(real, "old"));
    ASSERT_TRUE(QFile::link(real, path));
    ASSERT_TRUE(save("new"));
    EXPECT_EQ(readBytes(real), "new");
    EXPECT_EQ(readBytes(elsewhere.file("coffre.ini.1")), "old");
    EXPECT_EQ(folderEntries(dir.path()), QStringList { "kaldrino.ini" });
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}

// Anything at a version's name but a regular file of the user's own would
// be moved up and offered as a version: the save is refused, as a link
// that fails the vault's rule refuses it, and nothing is followed, moved
// or written.
TEST_F(PreviousVersionsTest, AnythingPlantedAtAVersionsNameRefusesTheSave)
{
    TestFolder elsewhere;
    const QString target = elsewhere.file("target");
    const struct {
        const char* what;
        int number;
        bool rootOnly;
        std::function<bool(const QString&)> plant;
    } cases[] = {
        { "a link to a file", 1, false, [&](const QString& at) { return QFile::link(target, at); } },
        { "a link to a file", 3, false, [&](const QString& at) { return QFile::link(target, at); } },
        { "a link to nowhere", 2, false,
            [&](const QString& at) { return QFile::link(elsewhere.file("nothing"), at); } },
        { "a folder", 2, false, [](const QString& at) { return QDir().mkdir(at); } },
        { "a pipe", 1, false,
            [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; } },
        { "another user's file", 2, true,
            [](const QString& at) {
                return writeBytes(at, "theirs")
                    && ::chown(QFile::encodeName(at).constData(), 65534, 65534) == 0;
            } },
    };
    minutesApart();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " at version " + std::to_string(c.number));
        if (c.rootOnly && !runningAsRoot())
            continue;
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        ASSERT_TRUE(writeBytes(target, "target"));
        writeVaultAndVersions("vault");
        const QString planted = version(c.number);
        QFile::remove(planted);
        ASSERT_TRUE(c.plant(planted));
        const ino_t before = fileInode(planted);

        EXPECT_FALSE(save("new"));

        EXPECT_EQ(readBytes(path), "vault");
        EXPECT_EQ(readBytes(target), "target");
        EXPECT_EQ(fileInode(planted), before) << "the planted thing was moved";
        EXPECT_EQ(folderEntries(dir.path()), kVaultAndVersions) << "a temporary file was left";
    }
}

TEST_F(PreviousVersionsTest, DeletingTakesEveryVersionAwayBeforeTheFileLands)
{
    writeVaultAndVersions("scrambled");
    ASSERT_TRUE(save("encrypted", PreviousVersions::Delete)); // due or not
    EXPECT_EQ(folderEntries(dir.path()), QStringList { "kaldrino.ini" });
    EXPECT_EQ(readBytes(path), "encrypted");

    // A link there is removed, never followed.
    TestFolder elsewhere;
    ASSERT_TRUE(writeBytes(elsewhere.file("target"), "target"));
    ASSERT_TRUE(QFile::link(elsewhere.file("target"), version(2)));
    ASSERT_TRUE(save("again", PreviousVersions::Delete));
    EXPECT_EQ(folderEntries(dir.path()), QStringList { "kaldrino.ini" });
    EXPECT_EQ(readBytes(elsewhere.file("target")), "target");

    minutesApart();
    ASSERT_TRUE(save("kept again"));
    EXPECT_EQ(versions(), (Strings { "again", "-", "-" }));
}

// A save that fails at any step leaves the vault and its versions as they
// were and no temporary file; deleting versions fails before they go, but
// once they are gone a failure leaves the old vault without them.
TEST_F(PreviousVersionsTest, AFailedSaveLeavesTheVaultAndItsVersions)
{
    using base::WriteStep;
    const struct {
        PreviousVersions versions;
        WriteStep failing;
        Strings after;
    } cases[] = {
        { PreviousVersions::Keep, WriteStep::CreateTemp, { "a", "b", "c" } },
        { PreviousVersions::Keep, WriteStep::Write, { "a", "b", "c" } },
        { PreviousVersions::Keep, WriteStep::Sync, { "a", "b", "c" } },
        { PreviousVersions::Keep, WriteStep::Versions, { "a", "b", "c" } },
        { PreviousVersions::Keep, WriteStep::Rename, { "a", "b", "c" } },
        { PreviousVersions::Delete, WriteStep::Sync, { "a", "b", "c" } },
        { PreviousVersions::Delete, WriteStep::Versions, { "a", "b", "c" } },
        { PreviousVersions::Delete, WriteStep::Rename, { "-", "-", "-" } },
    };
    minutesApart();
    for (const auto& c : cases) {
        SCOPED_TRACE((c.versions == PreviousVersions::Keep ? "keeping, step " : "deleting, step ")
            + std::to_string(int(c.failing)));
        writeVaultAndVersions("vault");
        base::setWriteFailureForTesting([&c](WriteStep step) { return step == c.failing; });
        EXPECT_FALSE(save("new", c.versions));
        base::setWriteFailureForTesting({});

        EXPECT_EQ(readBytes(path), "vault");
        EXPECT_EQ(versions(), c.after);
        QStringList left = folderEntries(dir.path());
        left.removeAll("kaldrino.ini.1");
        left.removeAll("kaldrino.ini.2");
        left.removeAll("kaldrino.ini.3");
        EXPECT_EQ(left, QStringList { "kaldrino.ini" }) << "a temporary file was left";
    }
}

} // namespace
