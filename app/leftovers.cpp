/*
 * Decides whether one folder entry is a leftover temporary file from its kind, owner, time and the
 * name it would replace.
 */
#include "app/leftovers.h"

#include "base/temporaryname.h"
#include "pictures/picture.h"
#include "vault/vaultlayout.h"

namespace {

// CheckPictureExtension throws PictureError for a name it rejects; that throw becomes false.
bool isPictureName(const QString& name)
{
    try {
        CheckPictureExtension(name);
        return true;
    } catch (const PictureError&) {
        return false;
    }
}

} // namespace

bool IsLeftoverTemporary(const FolderEntry& entry, FileTime runStart)
{
    // Anything written at or after runStart may belong to this run.
    if (!entry.regularFile || !entry.ownedByUser || entry.modified >= runStart)
        return false;
    const QString replaced = base::replacedByTemporary(entry.name);
    return replaced == QLatin1String(vault::kFileName) || (!replaced.isEmpty() && isPictureName(replaced));
}
