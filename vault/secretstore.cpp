/*
 * Reads and writes a click secret in which every key and every number is kept as EncryptText of
 * its text, among decoys. Reading never throws on bad values: a value that does not decode or
 * parse takes a default. ReadClickSecret reads at most wanted clicks. WriteClickSecret writes the
 * count, the size and the orientation again after each click.
 */
#include "vault/secretstore.h"

#include <string>

#include "base/kaldrinoerror.h"
#include "base/textconv.h"
#include "vault/decoys.h"
#include "vault/encryptdecrypt.h"
#include "vault/inifile.h"
#include "vault/vaultlayout.h"

namespace {

// The key of the x or y of a click ranked from 1; axis 'x' and rank 3 give EncryptText("x3").
std::string rankedKey(char axis, std::size_t rank)
{
    return EncryptText(std::string(1, axis) + IntToText(static_cast<std::int32_t>(rank)));
}

std::string scrambledNumber(std::int32_t value)
{
    return EncryptText(IntToText(value));
}

} // namespace

// A ConversionError from DecryptText, an empty text and a text that is not a number all give
// fallback. Any other exception goes on to the caller.
std::int32_t StoredNumber(std::string_view stored, std::int32_t fallback)
{
    std::string decoded;
    try {
        decoded = DecryptText(stored);
    } catch (const ConversionError&) {
        return fallback;
    }
    std::int32_t value = 0;
    if (decoded.empty() || !TryTextToInt(decoded, value))
        return fallback;
    return value;
}

std::optional<QSize> StoredPictureSize(std::string_view storedWidth, std::string_view storedHeight)
{
    const std::int32_t width = StoredNumber(storedWidth, 0);
    const std::int32_t height = StoredNumber(storedHeight, 0);
    // A missing or unreadable side reads as 0, so it also gives no size.
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return QSize(width, height);
}

int StoredOrientation(std::string_view stored)
{
    const std::int32_t orientation = StoredNumber(stored, kStoredOrientation);
    // A value outside 1 to 8 counts as missing.
    return orientation >= 1 && orientation <= 8 ? orientation : kStoredOrientation;
}

StoredClicks ReadClickSecret(const TIniFile& ini, std::size_t wanted)
{
    const std::string& section = vault::SecretSection();
    StoredClicks stored;
    // A missing or unreadable count reads as 0, and then no click is read.
    stored.count = StoredNumber(ini.ReadEntry(section, EncryptText("nb")), 0);
    // Capped at wanted, so a huge stored count never reserves more. A count of 7 with wanted 5
    // reads ranks 1 to 5, and count still reports 7.
    const std::size_t ranks = stored.count > 0 ? std::min(wanted, std::size_t(stored.count)) : 0;
    stored.points.reserve(ranks);
    for (std::size_t rank = 1; rank <= ranks; ++rank) {
        // A missing or unreadable coordinate reads as -1.
        stored.points.emplace_back(StoredNumber(ini.ReadEntry(section, rankedKey('x', rank)), -1),
            StoredNumber(ini.ReadEntry(section, rankedKey('y', rank)), -1));
    }
    stored.shownSize = StoredPictureSize(ini.ReadEntry(section, EncryptText(kShownWidthKey)),
        ini.ReadEntry(section, EncryptText(kShownHeightKey)));
    stored.orientation = StoredOrientation(ini.ReadEntry(section, EncryptText(kShownOrientationKey)));
    return stored;
}

void WriteClickSecret(TIniFile& ini, const RecordedClicks& clicks)
{
    // Laid out as a recording made click by click lays it out: each click's
    // keys after decoys of their own, "nb" and the size where the first
    // click put them, counting the clicks so far. The orientation is
    // written whatever it is: it replaces an older secret's.
    const std::string& section = vault::SecretSection();
    // With three clicks "nb" is written as 1, 2, then 3, ending at the true count. With no clicks
    // nothing at all is written, not even the orientation.
    for (std::size_t i = 0; i < clicks.points.size(); ++i) {
        WriteDecoys(ini);
        ini.WriteEntry(section, EncryptText("nb"), scrambledNumber(static_cast<std::int32_t>(i + 1)));
        ini.WriteEntry(section, rankedKey('x', i + 1), scrambledNumber(clicks.points[i].x()));
        ini.WriteEntry(section, rankedKey('y', i + 1), scrambledNumber(clicks.points[i].y()));
        ini.WriteEntry(section, EncryptText(kShownWidthKey), scrambledNumber(clicks.shownSize.width()));
        ini.WriteEntry(section, EncryptText(kShownHeightKey), scrambledNumber(clicks.shownSize.height()));
        ini.WriteEntry(section, EncryptText(kShownOrientationKey), scrambledNumber(clicks.orientation));
    }
}
