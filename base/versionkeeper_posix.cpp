/*
 * Applies the version rule to real files named relative to a folder descriptor. inspect checks
 * versions 1 to kKeptVersions without following links, records which are present and when version
 * 1's inode last changed; due hands that time to the rule; rotateIn renames versions up as
 * VersionMoves orders and then moves the new copy in as version 1; removeAll unlinks each. A test
 * may replace the clock through a shared static function.
 */
#include "base/versionkeeper_posix.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "base/fileio.h"

namespace base {

namespace {

std::function<VersionTime()>& clockOverride()
{
    static std::function<VersionTime()> clock;
    return clock;
}

// When an entry's inode last changed: for version 1, the moment the copy
// was made and renamed into place, which nothing but the system sets.
VersionTime changedAt(const struct stat& st)
{
    // The seconds and nanoseconds of st_ctim are added and cast to the system clock's duration,
    // counted from the same epoch.
    return VersionTime(std::chrono::duration_cast<VersionTime::duration>(
        std::chrono::seconds(st.st_ctim.tv_sec) + std::chrono::nanoseconds(st.st_ctim.tv_nsec)));
}

} // namespace

void setVersionClockForTesting(std::function<VersionTime()> clock)
{
    clockOverride() = std::move(clock);
}

VersionTime versionClockNow()
{
    const auto& clock = clockOverride();
    // An empty function means no test clock is set.
    return clock ? clock() : std::chrono::system_clock::now();
}

VersionKeeper::VersionKeeper(int folder, QByteArray name)
    : m_folder(folder)
    , m_name(std::move(name))
{
}

bool VersionKeeper::inspect()
{
    const uid_t me = ::geteuid();
    for (int number = 1; number <= kKeptVersions; ++number) {
        struct stat st { };
        // AT_SYMLINK_NOFOLLOW makes a link be seen as itself, so the check below refuses it.
        if (::fstatat(m_folder, versionName(m_name, number).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // Any error other than absence, such as a denied permission, refuses the save, since
            // that version cannot be judged.
            if (errno != ENOENT)
                return false;
            m_present[number - 1] = false;
            continue;
        }
        if (!S_ISREG(st.st_mode) || st.st_uid != me)
            return false;
        m_present[number - 1] = true;
        // Only version 1's time is used, and due reads it only when m_present says version 1 is
        // there.
        if (number == 1)
            m_newest = changedAt(st);
    }
    return true;
}

bool VersionKeeper::due(VersionTime now) const
{
    return VersionDue(m_present[0] ? m_newest : std::nullopt, now);
}

void VersionKeeper::rotateIn(const QByteArray& temporary)
{
    // Moves run from the highest number down, so each target is either free or the oldest being
    // replaced, which renameat overwrites.
    for (const VersionMove& move : VersionMoves(m_present)) {
        // A version the user removed meanwhile leaves nothing to move.
        if (::renameat(m_folder, versionName(m_name, move.from).constData(), m_folder,
                versionName(m_name, move.to).constData())
                != 0
            && errno != ENOENT) {
            ::unlinkat(m_folder, temporary.constData(), 0);
            // The remaining moves are skipped; versions already moved keep their new numbers.
            return;
        }
    }
    // A failed rename removes the copy so no temporary file is left behind.
    if (::renameat(m_folder, temporary.constData(), m_folder, versionName(m_name, 1).constData()) != 0)
        ::unlinkat(m_folder, temporary.constData(), 0);
}

bool VersionKeeper::removeAll()
{
    bool removed = true;
    for (int number = 1; number <= kKeptVersions; ++number) {
        // An absent version counts as removed, and every number is tried even after one fails.
        if (::unlinkat(m_folder, versionName(m_name, number).constData(), 0) != 0 && errno != ENOENT)
            removed = false;
    }
    return removed;
}

} // namespace base
