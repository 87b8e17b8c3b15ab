/*
 * Compares file names letter by letter, folding ASCII and Windows-1252 capitals to their small
 * forms. It uses that comparison to find the secret's picture among a folder's entries, or to pick
 * a name that no entry already takes in any letter case.
 */
#include "secret/picturelookup.h"

#include <algorithm>

namespace {

// The lower-case form of a Windows-1252 letter; anything else unchanged.
char16_t foldCase(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + (u'a' - u'A'));
    // Latin-1 capitals sit 0x20 below their small letters; 0xD7 is the multiplication sign, which
    // has no case.
    if (c >= u'\u00C0' && c <= u'\u00DE' && c != u'\u00D7') // À to Þ, not ×
        return static_cast<char16_t>(c + 0x20);
    // Š, Œ and Ž have their small forms at the next code point, while Ÿ's small form is ÿ at 0xFF.
    switch (c) {
    case u'\u0160': // Š
    case u'\u0152': // Œ
    case u'\u017D': // Ž
        return static_cast<char16_t>(c + 1);
    case u'\u0178': // Ÿ
        return u'\u00FF';
    default:
        return c;
    }
}

} // namespace

bool SameNameIgnoringCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldCase(a[i].unicode()) != foldCase(b[i].unicode()))
            return false;
    }
    return true;
}

QString FindPictureFile(const QString& storedName, const std::vector<FolderEntry>& entries)
{
    if (storedName.isEmpty())
        return QString();
    const FolderEntry* variant = nullptr;
    int variants = 0;
    for (const FolderEntry& entry : entries) {
        if (!entry.isFile)
            continue;
        // An exact match is returned at once, even when case variants were seen earlier in the
        // list.
        if (entry.name == storedName)
            return entry.name;
        if (SameNameIgnoringCase(entry.name, storedName)) {
            variant = &entry;
            ++variants;
        }
    }
    // Two variants such as Photo.jpg and PHOTO.JPG are ambiguous, and neither is returned.
    return variants == 1 ? variant->name : QString();
}

QString FreePictureName(const QString& name, const std::vector<FolderEntry>& entries)
{
    const auto taken = [&entries](const QString& candidate) {
        return std::any_of(entries.begin(), entries.end(),
            [&candidate](const FolderEntry& entry) { return SameNameIgnoringCase(entry.name, candidate); });
    };
    if (!taken(name))
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the first character starts an extension: photo.jpg taken gives photo
    // (2).jpg, while .jpg taken gives .jpg (2).
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = stem + QStringLiteral(" (%1)").arg(n) + extension;
        if (!taken(candidate))
            return candidate;
    }
}
