#pragma once

#include <QByteArray>
#include <array>
#include <optional>

#include "base/versionrule.h"

namespace base {

// The previous versions of one file (base/versionrule.h), beside it in the
// folder open at a descriptor. Every name is taken relative to that
// descriptor, as the atomic replacement takes its own, and none is ever
// followed: renames and removals act on the entry itself.
class VersionKeeper {
public:
    // folder holds the file named name and outlives this object.
    VersionKeeper(int folder, QByteArray name);

    // Looks at the versions' names. False when one holds anything but a
    // regular file of the running user's own (a link, whoever made it, a
    // folder, a pipe, another user's file): such a thing would be moved up
    // and offered as a version, so the save is refused, as a link that
    // fails the vault's own rule refuses it.
    bool inspect();

    // After inspect(): whether the file being replaced is to be kept now.
    bool due(VersionTime now) const;

    // Makes `temporary`, a copy of the replaced file in the same folder,
    // version 1, the others moving up as VersionMoves says. The vault has
    // already been replaced: a rename that fails here costs that version
    // only, and the copy is removed.
    void rotateIn(const QByteArray& temporary);

    // Deletes every version; false when one could not be deleted.
    bool removeAll();

private:
    int m_folder;
    QByteArray m_name;
    std::array<bool, kKeptVersions> m_present {};
    std::optional<VersionTime> m_newest; // when version 1 was made
};

// The time the rule compares with: the system's, unless a test set its own
// (base/fileio.h).
VersionTime versionClockNow();

} // namespace base
