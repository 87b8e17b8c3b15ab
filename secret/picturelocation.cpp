/*
 * Reads the real folder listing and hands it to the lookup functions, which do the letter-case
 * matching apart from the file system.
 */
#include "secret/picturelocation.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

#include "base/filesystem.h"
#include "secret/picturelookup.h"

namespace {

std::vector<FolderEntry> folderEntries(const QString& folder)
{
    std::vector<FolderEntry> entries;
    // Hidden and system entries are listed too, so a free name avoids them as well; the dot
    // entries are left out because they name no file.
    const QFileInfoList infos
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : infos)
        entries.push_back({ info.fileName(), info.isFile() });
    return entries;
}

} // namespace

QString LocatePicture(const QString& appDir, const QString& storedName)
{
    if (FileExists(appDir + storedName))
        return appDir + storedName;
    const QString found = FindPictureFile(storedName, folderEntries(appDir));
    return found.isEmpty() ? QString() : appDir + found;
}

QString FreePictureNameIn(const QString& appDir, const QString& name)
{
    return FreePictureName(name, folderEntries(appDir));
}
