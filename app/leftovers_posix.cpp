/*
 * Walks the folder through one descriptor, stats each entry without following links, and unlinks,
 * relative to the same descriptor, those IsLeftoverTemporary accepts.
 */
#include "app/leftovers.h"

#include <QFile>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QStringList RemoveLeftoverTemporaries(const QString& appDir, FileTime runStart)
{
    QStringList removed;
    const int folder = ::open(QFile::encodeName(appDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened yields an empty list and removes nothing.
    if (folder < 0)
        return removed;
    DIR* entries = ::fdopendir(folder);
    if (!entries) {
        ::close(folder);
        return removed;
    }
    const uid_t user = ::geteuid();
    while (const dirent* found = ::readdir(entries)) {
        struct stat st { };
        // An entry that vanished after readdir is skipped.
        if (::fstatat(folder, found->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        FolderEntry entry;
        entry.name = QFile::decodeName(found->d_name);
        entry.regularFile = S_ISREG(st.st_mode);
        entry.ownedByUser = st.st_uid == user;
        // Nanoseconds are kept so that a file written in the same second as runStart still
        // compares on the right side of it.
        entry.modified = FileTime(std::chrono::duration_cast<FileTime::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
        // unlinkat removes the entry itself, never what a link leads to.
        if (IsLeftoverTemporary(entry, runStart) && ::unlinkat(folder, found->d_name, 0) == 0)
            removed.append(entry.name);
    }
    ::closedir(entries); // closes the folder too
    return removed;
}
