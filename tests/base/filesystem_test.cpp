/*
 * Tests FileExists and FolderExists over one table, checking every path with both functions, so no
 * path may count as both a file and a folder. A trailing slash, an empty QString and a path
 * running through a file are covered.
 */
#include <gtest/gtest.h>

#include "base/filesystem.h"
#include "filetestutil.h"
#include "tempdir.h"

namespace {

TEST(FileSystem, FileAndFolderTests)
{
    TestFolder dir;
    writeBytes(dir.file("a.jpg"), "x");
    QDir().mkdir(dir.file("sub"));
    const struct {
        QString path;
        bool file;
        bool folder;
    } cases[] = {
        { dir.file("a.jpg"), true, false },
        { dir.file("sub"), false, true },
        { dir.file("sub/"), false, true },
        { dir.path(), false, true },
        { dir.file("none"), false, false },
        { QString(), false, false },
        { dir.file("a.jpg/x"), false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExists(c.path), c.file) << c.path.toStdString();
        EXPECT_EQ(FolderExists(c.path), c.folder) << c.path.toStdString();
    }
}

} // namespace
