/*
 * Reads and writes the vault's sealed section of the ini file. It holds the derivation costs and
 * salts of the click and recovery wraps, the recorded picture size, orientation and click offsets,
 * both wrapped keys, the sealed table cut into numbered base64 parts, and a checksum.
 * ReadSealedSection checks every value's form and bounds and the section's key count, so only the
 * form WriteSealedSection produces is accepted; any fault throws SealedVaultDamaged. The
 * associated-data functions encode these fields with Encoder in a fixed byte layout, which the
 * checksum also covers.
 */
#include "vault/sealedsection.h"

#include <QFileInfo>
#include <charconv>
#include <cstring>
#include <sodium.h>
#include <stdexcept>

#include "vault/clickcells.h"
#include "vault/cryptoinit.h"
#include "vault/inifile.h"
#include "vault/plaintable.h"
#include "vault/vaultlayout.h"

namespace {

constexpr std::size_t kChecksumBytes = 32;
static_assert(
    kChecksumBytes >= crypto_generichash_BYTES_MIN && kChecksumBytes <= crypto_generichash_BYTES_MAX);

// The sealed table: at least one padding block, at most the largest table.
constexpr std::size_t kMinSealedTable = kSealedTablePadding + kSealOverhead;
constexpr std::size_t kMaxSealedTable = kMaxSealedTableBytes + kSealOverhead;
// This is the base64 length of the largest sealed table, ceil(n/3)*4 (100 bytes give 136
// characters), divided into parts rounding up.
constexpr std::size_t kMaxTableParts
    = ((kMaxSealedTable + 2) / 3 * 4 + kSealedPartChars - 1) / kSealedPartChars;

// Key names.
constexpr const char* kVersion = "version";
constexpr const char* kClickOps = "clics_ops";
constexpr const char* kClickMemory = "clics_memoire";
constexpr const char* kClickSalt = "clics_sel";
constexpr const char* kWidth = "largeur";
constexpr const char* kHeight = "hauteur";
constexpr const char* kOrientation = "sens"; // only when not 1
constexpr const char* kClickCount = "nb";
constexpr const char* kOffsets = "decalages";
constexpr const char* kClickWrap = "clics_cle";
constexpr const char* kRecoveryOps = "secours_ops";
constexpr const char* kRecoveryMemory = "secours_memoire";
constexpr const char* kRecoverySalt = "secours_sel";
constexpr const char* kRecoveryWrap = "secours_cle";
constexpr const char* kParts = "parties";
constexpr const char* kPartPrefix = "table";
constexpr const char* kChecksum = "controle";
// Fifteen keys are written every time, the parts count and checksum among them; the orientation
// adds one when present and the numbered table keys one per part.
constexpr std::size_t kFixedKeys = 15; // all of the above but the orientation and the parts

std::string partKey(std::size_t n)
{
    return kPartPrefix + std::to_string(n);
}

// Fixed-width little-endian numbers and bytes, as fed to the associated
// data and the checksum.
class Encoder {
public:
    // The label goes in with its terminating zero byte, so the end of the label is marked in the
    // output.
    explicit Encoder(const char* label) { bytes(label, std::char_traits<char>::length(label) + 1); }

    // The value is written little-endian over width bytes, and bits above that width are dropped:
    // number(0x0102, 4) gives 02 01 00 00.
    void number(std::uint64_t value, int width)
    {
        for (int i = 0; i < width; ++i)
            m_out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    void bytes(const void* data, std::size_t size)
    {
        m_out.append(static_cast<const char*>(data), qsizetype(size));
    }
    void bytes(const QByteArray& data) { m_out.append(data); }
    template <std::size_t N> void bytes(const std::array<unsigned char, N>& data) { bytes(data.data(), N); }
    void derivation(const KeyWrap& wrap)
    {
        number(wrap.kdf.opsLimit, 8);
        number(wrap.kdf.memLimit, 8);
        bytes(wrap.salt);
    }

    const QByteArray& result() const { return m_out; }

private:
    QByteArray m_out;
};

// The section's values as they are read, each checked for its form and
// bounds; every fault ends the reading as damage.
class SectionReader {
public:
    SectionReader(const TIniFile& ini, const QString& path)
        : m_ini(ini)
        , m_path(path)
    {
    }

    [[noreturn]] void damaged(const std::string& reason) const { throw SealedVaultDamaged(m_path, reason); }

    std::string text(const std::string& key) const
    {
        std::string value = m_ini.ReadEntry(vault::kSealedSection, key);
        // An absent key reads as an empty string, so an empty value counts as missing too.
        if (value.empty())
            damaged("la clé « " + key + " » manque");
        return value;
    }

    // Plain decimal digits, no sign, no leading zero.
    std::uint64_t number(const std::string& key, std::uint64_t min, std::uint64_t max) const
    {
        const std::string value = text(key);
        std::uint64_t result = 0;
        // from_chars on an unsigned type takes no sign and fails on overflow. The value is never
        // empty here, so value[0] is readable: "0" passes, "07" does not.
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result);
        if (error != std::errc() || end != value.data() + value.size()
            || (value[0] == '0' && value.size() > 1) || result < min || result > max)
            damaged("la valeur de « " + key + " » est incorrecte");
        return result;
    }

    // Base64 that decodes to exactly `size` bytes and is written the one
    // way it encodes back.
    QByteArray base64(const std::string& key, std::size_t size) const
    {
        return decode(key, text(key), size, size);
    }

    template <std::size_t N> void base64Into(const std::string& key, std::array<unsigned char, N>& out) const
    {
        const QByteArray decoded = base64(key, N);
        std::memcpy(out.data(), decoded.constData(), N);
    }

    QByteArray decode(
        const std::string& key, const std::string& encoded, std::size_t min, std::size_t max) const
    {
        const QByteArray raw = QByteArray::fromStdString(encoded);
        auto result = QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors);
        // The re-encoding test refuses every other spelling of the same bytes, such as a value
        // missing its '=' padding, so given bytes have one accepted text.
        if (!result || std::size_t(result.decoded.size()) < min || std::size_t(result.decoded.size()) > max
            || result.decoded.toBase64() != raw)
            damaged("la valeur de « " + key + " » est incorrecte");
        return result.decoded;
    }

private:
    const TIniFile& m_ini;
    QString m_path;
};

KdfParams readDerivation(const SectionReader& reader, const char* opsKey, const char* memoryKey)
{
    KdfParams params { reader.number(opsKey, 1, kMaxKdfOps), reader.number(memoryKey, 1, kMaxKdfMemory) };
    // Each field is first bounded on its own, then the pair is checked together; a failing pair is
    // reported under the memory key.
    if (!KdfParamsWithinBounds(params))
        reader.damaged("la valeur de « " + std::string(memoryKey) + " » est incorrecte");
    return params;
}

// Keyless: it tells damage from a wrong secret, and protects nothing.
std::array<unsigned char, kChecksumBytes> checksumOf(const SealedHeader& header)
{
    EnsureCryptoReady();
    Encoder covered("Kaldrino coffre controle");
    // The checksum covers the label, the table's associated data (which holds both wraps), the
    // table length as 8 bytes, then the table itself, so an edit to any of these makes the stored
    // sum differ.
    covered.bytes(TableAssociatedData(header));
    covered.number(std::uint64_t(header.table.size()), 8);
    const auto bytesOf
        = [](const QByteArray& bytes) { return reinterpret_cast<const unsigned char*>(bytes.constData()); };
    crypto_generichash_state state;
    std::array<unsigned char, kChecksumBytes> sum;
    // crypto_generichash is BLAKE2b, used here without a key and with a 32-byte output; a failing
    // step throws std::runtime_error, not SealedVaultDamaged.
    if (crypto_generichash_init(&state, nullptr, 0, sum.size()) != 0
        || crypto_generichash_update(&state, bytesOf(covered.result()), std::size_t(covered.result().size()))
            != 0
        || crypto_generichash_update(&state, bytesOf(header.table), std::size_t(header.table.size())) != 0
        || crypto_generichash_final(&state, sum.data(), sum.size()) != 0)
        throw std::runtime_error("checksum failed");
    return sum;
}

QString absolutePath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

// The message names the file by its absolute path.
SealedVaultDamaged::SealedVaultDamaged(const QString& path, const std::string& reason)
    : KaldrinoError(
        "Le tableau chiffré de " + absolutePath(path).toStdString() + " est endommagé : " + reason)
{
}

bool HasSealedSection(const TIniFile& ini)
{
    // A section with no key counts as absent.
    return ini.SectionHasKeys(vault::kSealedSection);
}

SealedHeader ReadSealedSection(const TIniFile& ini)
{
    SectionReader reader(ini, ini.fileName());
    if (!HasSealedSection(ini))
        reader.damaged("la section « " + std::string(vault::kSealedSection) + " » manque");
    // The version is checked before anything else, so a section of an unknown format fails on its
    // version rather than on its other keys.
    const std::uint64_t version = reader.number(kVersion, 0, UINT32_MAX);
    if (version != kSealedFormatVersion)
        reader.damaged("la version " + std::to_string(version) + " de son format est inconnue");

    SealedHeader header;
    header.path = ini.fileName();
    header.clickWrap.kdf = readDerivation(reader, kClickOps, kClickMemory);
    reader.base64Into(kClickSalt, header.clickWrap.salt);
    header.clicks.recordedSize = QSize(
        int(reader.number(kWidth, 1, kMaxRecordedSide)), int(reader.number(kHeight, 1, kMaxRecordedSide)));
    // Absent for a picture shown as stored; written only otherwise, so that
    // a section has one way of being written.
    const bool turned = !ini.ReadEntry(vault::kSealedSection, kOrientation).empty();
    if (turned)
        header.clicks.orientation = int(reader.number(kOrientation, 2, 8));
    const std::size_t clicks = reader.number(kClickCount, 1, kMaxSealedClicks);
    // Each click takes two bytes, x then y, and each must be below kClickCellSide.
    const QByteArray offsets = reader.base64(kOffsets, 2 * clicks);
    header.clicks.offsets.reserve(clicks);
    for (std::size_t i = 0; i < clicks; ++i) {
        const auto x = static_cast<unsigned char>(offsets[qsizetype(2 * i)]);
        const auto y = static_cast<unsigned char>(offsets[qsizetype(2 * i + 1)]);
        if (x >= kClickCellSide || y >= kClickCellSide)
            reader.damaged("la valeur de « " + std::string(kOffsets) + " » est incorrecte");
        header.clicks.offsets.emplace_back(x, y);
    }
    reader.base64Into(kClickWrap, header.clickWrap.wrapped);
    header.recoveryWrap.kdf = readDerivation(reader, kRecoveryOps, kRecoveryMemory);
    reader.base64Into(kRecoverySalt, header.recoveryWrap.salt);
    reader.base64Into(kRecoveryWrap, header.recoveryWrap.wrapped);

    const std::size_t parts = reader.number(kParts, 1, kMaxTableParts);
    // Comparing the key count with what was read rejects any extra key, such as a table part
    // beyond the count.
    if (ini.SectionKeyCount(vault::kSealedSection) != kFixedKeys + (turned ? 1 : 0) + parts)
        reader.damaged("elle ne contient pas les clés attendues");
    std::string encoded;
    encoded.reserve(parts * kSealedPartChars);
    for (std::size_t n = 1; n <= parts; ++n) {
        const std::string part = reader.text(partKey(n));
        // Every part full but the last: one way of splitting.
        if (part.size() > kSealedPartChars || (n < parts && part.size() != kSealedPartChars))
            reader.damaged("la valeur de « " + partKey(n) + " » est incorrecte");
        encoded += part;
    }
    header.table = reader.decode(kPartPrefix, encoded, kMinSealedTable, kMaxSealedTable);
    // decode ensured at least kMinSealedTable bytes, so the subtraction cannot wrap; what remains
    // past the seal overhead must be whole padding blocks.
    if ((std::size_t(header.table.size()) - kSealOverhead) % kSealedTablePadding != 0)
        reader.damaged("la valeur de « " + std::string(kPartPrefix) + " » est incorrecte");

    std::array<unsigned char, kChecksumBytes> stored;
    reader.base64Into(kChecksum, stored);
    const auto computed = checksumOf(header);
    // sodium_memcmp takes the same time wherever the sums differ.
    if (sodium_memcmp(stored.data(), computed.data(), kChecksumBytes) != 0)
        reader.damaged("sa somme de contrôle ne correspond pas à son contenu");
    return header;
}

void WriteSealedSection(TIniFile& ini, const SealedHeader& header)
{
    const auto put = [&ini](const std::string& key, std::string_view value) {
        ini.WriteEntry(vault::kSealedSection, key, value);
    };
    const auto base64 = [](const auto& bytes) {
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))
            .toBase64()
            .toStdString();
    };
    std::string offsets;
    for (const QPoint& offset : header.clicks.offsets) {
        // Each coordinate is stored as one byte; reading accepts only values below kClickCellSide.
        offsets += static_cast<char>(offset.x());
        offsets += static_cast<char>(offset.y());
    }
    const QByteArray table = header.table.toBase64();
    const std::string_view tableText(table.constData(), std::size_t(table.size()));
    // Parts are rounded up: a text two and a half parts long gives three, the last half full.
    const std::size_t parts = (tableText.size() + kSealedPartChars - 1) / kSealedPartChars;

    // Clearing first drops keys from the previous content, such as table parts beyond the new
    // count or an orientation that is now 1; reading would refuse these by the key count.
    ini.ClearSection(vault::kSealedSection);
    put(kVersion, std::to_string(kSealedFormatVersion));
    put(kClickOps, std::to_string(header.clickWrap.kdf.opsLimit));
    put(kClickMemory, std::to_string(header.clickWrap.kdf.memLimit));
    put(kClickSalt, base64(header.clickWrap.salt));
    put(kWidth, std::to_string(header.clicks.recordedSize.width()));
    put(kHeight, std::to_string(header.clicks.recordedSize.height()));
    if (header.clicks.orientation != 1)
        put(kOrientation, std::to_string(header.clicks.orientation));
    put(kClickCount, std::to_string(header.clicks.offsets.size()));
    put(kOffsets, base64(offsets));
    put(kClickWrap, base64(header.clickWrap.wrapped));
    put(kRecoveryOps, std::to_string(header.recoveryWrap.kdf.opsLimit));
    put(kRecoveryMemory, std::to_string(header.recoveryWrap.kdf.memLimit));
    put(kRecoverySalt, base64(header.recoveryWrap.salt));
    put(kRecoveryWrap, base64(header.recoveryWrap.wrapped));
    put(kParts, std::to_string(parts));
    for (std::size_t n = 1; n <= parts; ++n)
        put(partKey(n), tableText.substr((n - 1) * kSealedPartChars, kSealedPartChars));
    // The checksum is computed from the header itself, not from the text just written.
    put(kChecksum, base64(checksumOf(header)));
}

QByteArray ClickWrapAssociatedData(const KeyWrap& wrap, const ClickSecretClear& clicks)
{
    Encoder out("Kaldrino coffre clics");
    // Every field has a fixed width: 4 bytes for the version, sizes and count, 8 each for ops and
    // memory, then the salt, and 1 byte per coordinate.
    out.number(kSealedFormatVersion, 4);
    out.derivation(wrap);
    out.number(std::uint64_t(clicks.recordedSize.width()), 4);
    out.number(std::uint64_t(clicks.recordedSize.height()), 4);
    out.number(clicks.offsets.size(), 4);
    for (const QPoint& offset : clicks.offsets) {
        out.number(std::uint64_t(offset.x()), 1);
        out.number(std::uint64_t(offset.y()), 1);
    }
    // After everything a section without it binds: such a section keeps
    // its associated data, and so its wraps.
    if (clicks.orientation != 1)
        out.number(std::uint64_t(clicks.orientation), 1);
    return out.result();
}

QByteArray RecoveryWrapAssociatedData(const KeyWrap& wrap)
{
    Encoder out("Kaldrino coffre secours");
    out.number(kSealedFormatVersion, 4);
    // Only the version and derivation go in: the recovery wrap does not depend on the clicks.
    out.derivation(wrap);
    return out.result();
}

QByteArray TableAssociatedData(const SealedHeader& header)
{
    Encoder out("Kaldrino coffre table");
    // Both wraps' associated data and wrapped keys enter in full, so changing any of them changes
    // these bytes.
    out.bytes(ClickWrapAssociatedData(header.clickWrap, header.clicks));
    out.bytes(header.clickWrap.wrapped);
    out.bytes(RecoveryWrapAssociatedData(header.recoveryWrap));
    out.bytes(header.recoveryWrap.wrapped);
    return out.result();
}
