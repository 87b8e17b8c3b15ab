// The program's own reading of a picture file: what it refuses before any
// decoder sees a byte, and what it leaves open.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "secret/picturefile.h"
#include "tempdir.h"

namespace {

// The message of the PictureError that loading path raises; "" when it loads.
std::string loadError(const QString& path)
{
    try {
        LoadPictureFile(path);
    } catch (const PictureError& error) {
        return error.what();
    }
    return std::string();
}

// How many of this process's descriptors are open on path.
int descriptorsOpenOn(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == canonical)
            ++count;
    }
    return count;
}

TEST(LoadPictureFile, TheExtensionIsLookedAtBeforeTheFile)
{
    TestFolder folder;
    EXPECT_EQ(loadError(folder.file("absent.tiff")),
        "Extension de fichier graphique inconnue : .tiff ; extensions acceptées : "
        ".bmp, .emf, .ico, .jpeg, .jpg, .png, .wmf");
}

TEST(LoadPictureFile, FileThatCannotBeOpenedNamesItsFullPath)
{
    TestFolder folder;

    const QString directory = folder.file("dossier.jpg");
    ASSERT_TRUE(QDir().mkpath(directory));
    EXPECT_EQ(loadError(directory), "Impossible d'ouvrir le fichier " + directory.toStdString());

    // A socket exists but no one can open it, not even root.
    const QString socketPath = folder.file("prise.bmp");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(native.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(loadError(socketPath), "Impossible d'ouvrir le fichier " + socketPath.toStdString());
    ::close(fd);

    if (::geteuid() != 0) {
        const QString locked = folder.copyFixture("quadrants.jpg", "verrou.jpg");
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        EXPECT_EQ(loadError(locked), "Impossible d'ouvrir le fichier " + locked.toStdString());
    }

    // A relative path is reported in full.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    EXPECT_EQ(loadError("dossier.jpg"), "Impossible d'ouvrir le fichier " + directory.toStdString());
    QDir::setCurrent(previous);
}

TEST(LoadPictureFile, FileIsNotHeldOpenAfterwards)
{
    TestFolder folder;
    // Loaded, failed at the header, and failed in the contents, of each kind.
    const struct {
        const char* fixture;
        const char* as;
    } cases[] = {
        { "quadrants.jpg", "a.jpg" },
        { "notjpeg.jpg", "b.jpg" },
        { "quadrants.bmp", "c.bmp" },
        { "damaged.bmp", "d.bmp" },
        { "empty.bmp", "e.bmp" },
        { "quadrants.ico", "f.ico" },
        { "damaged.ico", "g.ico" },
        { "notjpeg.jpg", "h.wmf" },
        { "noquant.jpg", "i.jpg" },
    };
    std::vector<PicturePtr> kept; // pictures alive while the files are checked
    for (const auto& c : cases) {
        SCOPED_TRACE(c.as);
        const QString path = folder.copyFixture(c.fixture, c.as);
        try {
            kept.push_back(LoadPictureFile(path));
        } catch (const PictureError&) {
        }
        EXPECT_EQ(descriptorsOpenOn(path), 0);
    }
}

} // namespace
