#pragma once

#include <QByteArray>
#include <array>
#include <chrono>
#include <optional>
#include <vector>

// The previous versions of the vault: before a save replaces the file, the
// file it replaces is kept beside it as name.1, the newest, the older ones
// moving up to name.2 and name.3. These are the decisions, without files.
namespace base {

inline constexpr int kKeptVersions = 3;
// At most one new version a minute: a burst of saves (a row added, then
// another, then the window closed) keeps the state from before the burst
// instead of pushing it out.
inline constexpr std::chrono::seconds kVersionInterval { 60 };

using VersionTime = std::chrono::system_clock::time_point;

// "kaldrino.ini", 2 gives "kaldrino.ini.2".
QByteArray versionName(const QByteArray& name, int number);

// Whether the file being replaced is kept now: when there is no version 1,
// or it was made at least kVersionInterval before now, or as long after now
// (the clock was set back: a version from the future must not stop the
// keeping for good).
bool VersionDue(std::optional<VersionTime> newest, VersionTime now);

// Version `from` is renamed to version `to`.
struct VersionMove {
    int from;
    int to;
    bool operator==(const VersionMove&) const = default;
};

// The renames, in order, that free the place of version 1 for the new one;
// present[i] says whether version i + 1 is there. Each version moves one
// place up as far as the first free place, so a version the user took back
// (renamed to the vault's name) leaves a gap that the next one fills rather
// than pushing the others out; with no place free, the oldest goes.
std::vector<VersionMove> VersionMoves(const std::array<bool, kKeptVersions>& present);

} // namespace base
