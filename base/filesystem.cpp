/*
 * Checks through QFileInfo whether a path names an existing non-folder or an existing folder; an
 * empty path always gives false.
 */
#include "base/filesystem.h"

#include <QFileInfo>

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool FolderExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(path).isDir();
}
