/*
 * Decides, without touching files, the names of versions, whether a new version is due, and which
 * renames free the place of version 1.
 */
#include "base/versionrule.h"

namespace base {

QByteArray versionName(const QByteArray& name, int number)
{
    return name + '.' + QByteArray::number(number);
}

bool VersionDue(std::optional<VersionTime> newest, VersionTime now)
{
    if (!newest)
        return true;
    // The distance is taken either way, so a version 90 seconds in the future is due like one 90
    // seconds old.
    const auto apart = now > *newest ? now - *newest : *newest - now;
    return apart >= kVersionInterval;
}

std::vector<VersionMove> VersionMoves(const std::array<bool, kKeptVersions>& present)
{
    int free = kKeptVersions; // the oldest is replaced when no place is free
    for (int number = 1; number <= kKeptVersions; ++number) {
        if (!present[number - 1]) {
            free = number;
            break;
        }
    }
    std::vector<VersionMove> moves;
    // With present {true, false, true}, free is 2 and the only move is 1 to 2; with all present,
    // free is 3, giving 2 to 3 then 1 to 2.
    for (int number = free - 1; number >= 1; --number)
        moves.push_back({ number, number + 1 });
    return moves;
}

} // namespace base
