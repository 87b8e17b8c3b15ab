#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

// What a stopped run may leave in the program's folder: the temporary file
// of a save of the vault or of a copy of a picture that was interrupted
// (named as base/temporaryname.h says). It may hold the whole table, so
// the next run removes it before anything else.

using FileTime = std::chrono::system_clock::time_point;

// One entry of the program's folder, as it is (a link as a link).
struct FolderEntry {
    QString name;
    bool regularFile = false;
    bool ownedByUser = false; // the running user's
    FileTime modified;
};

// Whether the entry is such a leftover: named as the temporary file of
// "kaldrino.ini" or of a picture, a regular file of the running user's,
// last written before this run started.
bool IsLeftoverTemporary(const FolderEntry& entry, FileTime runStart);

// Removes the leftovers from appDir (ending in a separator), and nothing
// else; links are never followed. Call it only while this run holds the
// vault's lock: another run may be writing its temporary files. Returns
// the names removed.
QStringList RemoveLeftoverTemporaries(const QString& appDir, FileTime runStart);
