#pragma once

#include <QPoint>
#include <QSize>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class TIniFile;

// The click secret as the scrambled secret section stores it: "nb", the
// number of clicks; "x<n>" and "y<n>", the point of rank n from 1, in the
// pixels of the picture as it was shown while recording; "largeur" and
// "hauteur", that shown size; "sens", how the picture was turned for
// showing, in the terms of a photograph's EXIF orientation (1 to 8, 1 as
// stored). Names and values are scrambled by the field cipher; the table
// and the decoys share the section.

// The orientation of a picture shown as its pixels are stored.
inline constexpr int kStoredOrientation = 1;

// A recorded click secret: the points in order, and the size at which and
// the orientation in which the picture was shown while they were clicked.
struct RecordedClicks {
    std::vector<QPoint> points;
    QSize shownSize;
    int orientation = kStoredOrientation;
};

// Plain names of the keys that hold the shown size. Short enough (under ten
// bytes) that the field cipher scrambles them the same way every time, and
// unlike every other key of the secret section.
inline constexpr std::string_view kShownWidthKey = "largeur";
inline constexpr std::string_view kShownHeightKey = "hauteur";
inline constexpr std::string_view kShownOrientationKey = "sens";

// A number of the stored click secret: the value as read from the vault,
// decoded by the field cipher and read as a whole number. An absent value,
// one the cipher cannot decode and one that is not a whole number all give
// the fallback, so a damaged vault can only make a verification fail.
std::int32_t StoredNumber(std::string_view stored, std::int32_t fallback);

// The shown size, from the raw (scrambled) values stored under those keys;
// absent unless both decode to positive whole numbers. Vaults recorded
// before the size was kept have none.
std::optional<QSize> StoredPictureSize(std::string_view storedWidth, std::string_view storedHeight);

// The orientation, from the raw value stored under its key: 1 to 8, or
// kStoredOrientation when absent, undecodable or out of range. Vaults
// recorded before the orientation was kept have none, and their pictures
// were shown as stored.
int StoredOrientation(std::string_view stored);

// What a verification reads of the stored secret.
struct StoredClicks {
    std::int32_t count = 0; // "nb"; 0 when unreadable
    std::vector<QPoint> points; // ranks 1 to min(count, wanted); -1 for an unreadable coordinate
    std::optional<QSize> shownSize;
    int orientation = kStoredOrientation;
};

// Reads the stored secret, its points only up to rank `wanted`: a damaged
// "nb" costs no more than the clicks the user made.
StoredClicks ReadClickSecret(const TIniFile& ini, std::size_t wanted);

// Writes a whole click secret into the open file with fresh decoys: "nb",
// every point, the shown size and the orientation. Points of an older, longer secret stay, past
// "nb". The caller's UpdateFile makes it one write, with whatever else that
// handler changes.
void WriteClickSecret(TIniFile& ini, const RecordedClicks& clicks);
