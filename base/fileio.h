#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>
#include <string_view>

#include "base/versionrule.h"

// Whole-file reading and atomic replacement for the vault file, and the
// bounded, non-blocking read of the other files the program reads.
namespace base {

enum class ReadStatus {
    Ok, // a regular file, read whole
    Absent, // nothing at that path
    Unreadable, // something is there that could not be read (or over the cap)
};

// The largest vault read: far beyond any real table, and small enough that
// a file of short lines cannot take gigabytes once parsed.
constexpr qint64 kMaxVaultBytes = qint64(64) << 20;

// Symbolic links on the way to the vault are followed only when the link
// and what it leads to are the running user's own, the rule the system
// itself applies in shared folders (a link planted by someone else in a
// world-writable folder must not send our reads or writes to a file of
// theirs). The rule is checked on descriptors, at every read and write.

// Reads the vault file: opened once without blocking (a pipe or a device
// reads as Unreadable at once), checked to be a regular file of at most
// kMaxVaultBytes, and read from that same descriptor.
ReadStatus readWholeFile(const QString& path, std::string& content);

// Reads any other file the program reads (pictures): links are followed as
// the system follows them; otherwise as readWholeFile, with its own cap.
ReadStatus readRegularFile(const QString& path, QByteArray& content, qint64 maxBytes);

// Whether the vault path is a regular file holding exactly these bytes.
// Reads the file in small pieces: checking costs no copy of it in memory.
bool fileHolds(const QString& path, std::string_view expected);

// Replaces the file by a temporary file in the same folder (named as
// base/temporaryname.h says): write, flush, fsync, rename over it, fsync of
// the folder. Through a link that passes
// the rule above, the link's target is replaced and the link stays. The
// new file belongs to the running user and is readable and writable by
// that user only (0600), whatever the old one allowed. A file that is
// read-only (no write bit at all, or not writable by this user), a link
// that fails the rule and anything but a regular file are not replaced.
// On failure the old file is intact, no temporary file is left, and false
// is returned; an exception from the producer is passed on the same way.
bool replaceFileAtomically(const QString& path, std::string_view content);

// Same, for content handed over in pieces: produce() calls put() for each,
// so that a large file needs no copy of itself in memory.
using ContentProducer = std::function<void(const std::function<void(std::string_view)>& put)>;
bool replaceFileAtomically(const QString& path, const ContentProducer& produce);

// What a replacement does with the previous versions of the file it
// replaces (base/versionrule.h), which lie beside the file itself (beyond a
// link that passes the rule above, beside what it leads to).
enum class PreviousVersions {
    // Keeps the replaced file as version 1 when one is due: copied, owner
    // only, with the time it was last written, under a temporary name before
    // the replacement, and renamed into place once the new file is. A save
    // that fails leaves the versions as they were. Refused when a version's
    // name holds anything but a regular file of the user's own.
    Keep,
    // Deletes every version before the new file lands, for content that
    // must not live beside older ones: should the replacement then fail,
    // the old file stays, its versions gone.
    Delete,
};

// Same, for the vault, whose previous versions are kept or deleted.
bool replaceFileAtomically(const QString& path, const ContentProducer& produce, PreviousVersions versions);

// Same, for a file the user names outside the program's folder (an
// export): a link at path is never followed, whoever owns it.
bool replaceFileAtomicallyNoLink(const QString& path, std::string_view content);

// The steps of a replacement that a test can make fail. Versions: the copy
// of the replaced file as a version, or the deletion of the versions.
enum class WriteStep { CreateTemp, Write, Sync, Versions, Rename };

// Test seam: called before each step; returning true makes that step fail
// as the system would. An empty function restores normal behaviour.
void setWriteFailureForTesting(std::function<bool(WriteStep)> fail);

// Test seam: the time a version's age is measured against. An empty
// function restores the system clock.
void setVersionClockForTesting(std::function<VersionTime()> clock);

} // namespace base
