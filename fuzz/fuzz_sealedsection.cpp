// An arbitrary file in place of the vault, read as an encrypted vault: the
// reader must refuse what it cannot trust, without crashing and without
// allocating past its bounds. A section it accepts is opened with the data
// key of the seed corpus, so that the decryption, the unpadding and the
// table's decoding run without any key derivation per input. The same bytes
// also go to the table's decoder directly: mutations of a sealed file never
// authenticate, so only this way does the fuzzer steer through that format.
//
// The seeds are made by this harness:
//   KALDRINO_SEALED_SEEDS=fuzz/corpus/fuzz_sealedsection build-fuzz/fuzz/fuzz_sealedsection
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzztempfile.h"
#include "vault/inifile.h"
#include "vault/plaintable.h"
#include "vault/sealedvault.h"
#include "vault/vaultlayout.h"

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

constexpr unsigned char kDataKey[kSealKeyBytes] = { 'K', 'a', 'l', 'd', 'r', 'i', 'n', 'o', ' ', 'f', 'u',
    'z', 'z', ' ', 'd', 'a', 't', 'a', ' ', 'k', 'e', 'y', ' ', '0', '1', '2', '3', '4', '5', '6', '7', '8' };

// libsodium's lowest cost, for the seeds only.
constexpr KdfParams kQuick { 1, 8192 };

void writeSeed(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

QByteArray sealedFile(
    const PlainTable& table, const std::vector<QPoint>& clicks, const QByteArray& around, int orientation = 1)
{
    const QString path = fuzzFolder().filePath(QStringLiteral("seed.ini"));
    QFile::remove(path);
    writeSeed(fuzzFolder().path(), QStringLiteral("seed.ini"), around);
    {
        TIniFile ini(path);
        const SealedVault vault = SealedVault::createWithDataKeyForTesting(
            kDataKey, clicks, ShownPicture(QSize(1024, 768), orientation), NewRecoveryCode(), kQuick, kQuick);
        vault.write(ini, table);
        ini.UpdateFile();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

void writeSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    const PlainRow header { QStringLiteral("Description"), QStringLiteral("Mot de passe") };
    PlainTable longer { header };
    for (int i = 0; i < 80; ++i)
        longer.push_back({ QString::fromUtf8("entrée %1 — 密码").arg(i), QStringLiteral("p@ss%1🔑").arg(i) });
    const std::vector<QPoint> five { { 10, 10 }, { 500, 20 }, { -3, 767 }, { 1023, 400 }, { 333, 334 } };

    writeSeed(folder, QStringLiteral("sealed-small.ini"),
        sealedFile({ header, { QStringLiteral("banque"), QStringLiteral("s3cr3t") } }, five, {}));
    writeSeed(folder, QStringLiteral("sealed-parts.ini"), sealedFile(longer, five, {}));
    writeSeed(folder, QStringLiteral("sealed-turned.ini"), sealedFile({ header }, five, {}, 6));
    writeSeed(folder, QStringLiteral("sealed-beside.ini"),
        sealedFile({ header }, { { 7, 7 } },
            "[config]\r\nimage=photo.jpg\r\n[5329749296498215340749296]\r\n"
            "5150550324498175161450324=3690836958369583695836958\r\n"));
    // The table's format by itself, for the direct decoding.
    const SecureBytes encoded = EncodePlainTable(longer);
    writeSeed(folder, QStringLiteral("table-encoded.bin"),
        QByteArray(reinterpret_cast<const char*>(encoded.data()), qsizetype(encoded.size())));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("KALDRINO_SEALED_SEEDS")) {
        writeSeeds(QString::fromLocal8Bit(folder));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = writeFuzzFile(QString::fromLatin1(vault::kFileName), data, size);
    try {
        const TIniFile ini(path);
        if (HasSealedSection(ini)) {
            const SealedHeader header = ReadSealedSection(ini);
            check(header.clicks.offsets.size() <= kMaxSealedClicks);
            check(header.clicks.orientation >= 1 && header.clicks.orientation <= 8);
            const SealedVault vault = SealedVault::openWithDataKeyForTesting(header, kDataKey);
            const PlainTable table = vault.openTable(header);
            check(table.size() <= kMaxSealedRows);
        }
    } catch (const SealedVaultDamaged&) {
    }

    // Whole blocks as they are (the padding checked); otherwise padded here
    // (0x80, then zeros) so that the decoding itself is reached.
    std::vector<unsigned char> padded(data, data + size);
    if (size == 0 || size % kSealedTablePadding != 0) {
        padded.push_back(0x80);
        padded.resize(
            (padded.size() + kSealedTablePadding - 1) / kSealedTablePadding * kSealedTablePadding, 0);
    }
    if (const auto table = DecodePlainTable(padded.data(), padded.size()))
        check(table->size() <= kMaxSealedRows);
    return 0;
}
