// kaldrino-bench crypto [--runs N]: the encrypted vault's costs. Cases:
// - calibrate: choosing the click key's cost, once, as encrypting does;
// - derive: one derivation of a key at that cost;
// - unlock: from the clicks to the table loaded, for 1,000 entries: the
//   section read and checked, the key derived, the data key unwrapped, the
//   table decrypted and decoded;
// - save: 10,000 entries encrypted and written, against its floor (the same
//   bytes written once, fsync, rename), and the scrambled save of the same
//   table with its own floor, in the same run.
// Figures are medians of N runs (11 by default).
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/cp1252.h"
#include "benches.h"
#include "benchshared.h"
#include "vault/decoys.h"
#include "vault/inifile.h"
#include "vault/kdfcalibration.h"
#include "vault/sealedvault.h"
#include "vault/tablestore.h"

namespace {

PlainTable plainTableOf(const BenchTable& table)
{
    PlainTable plain;
    plain.reserve(static_cast<std::size_t>(table.rowCount()));
    for (int row = 0; row < table.rowCount(); ++row)
        plain.push_back({ fromCp1252(table.cell(0, row)), fromCp1252(table.cell(1, row)) });
    return plain;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the vault");
    return file.readAll();
}

void writeSealed(const QString& path, const SealedVault& vault, const PlainTable& table)
{
    TIniFile ini(path);
    vault.write(ini, table);
    ini.UpdateFile();
}

} // namespace

int runCryptoBench(const std::vector<std::string>& arguments)
{
    int runs = 11;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--runs" && i + 1 < arguments.size()) {
            runs = std::max(1, std::atoi(arguments[++i].c_str()));
        } else {
            std::fprintf(stderr, "usage: kaldrino-bench crypto [--runs N]\n");
            return 2;
        }
    }
    QTemporaryDir dir(QDir::tempPath() + "/kaldrino-bench-XXXXXX");
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString sealedPath = dir.filePath("kaldrino.ini");
    const QString scrambledPath = dir.filePath("scrambled.ini");
    const QByteArray floorPath = QFile::encodeName(dir.filePath("floor.ini"));
    // Saves within the same millisecond would draw the same decoys (see the
    // vault benchmark).
    std::uint32_t seed = DecoySeedFromClock();
    setDecoyClockForTesting([&seed] { return seed += 7919; });

    try {
        const auto calibrating = std::chrono::steady_clock::now();
        const KdfParams params = CalibrateClickKdf();
        std::printf("crypto_calibrate ms=%.0f ops=%llu mem_mib=%llu\n", msSince(calibrating),
            static_cast<unsigned long long>(params.opsLimit),
            static_cast<unsigned long long>(params.memLimit >> 20));
        std::fflush(stdout);

        std::vector<double> derive;
        for (int run = 0; run < runs; ++run)
            derive.push_back(1000 * SecondsForOneDerivation(params));
        std::printf("crypto_derive ms=%.0f\n", median(derive));
        std::fflush(stdout);

        const std::vector<QPoint> clicks { { 212, 97 }, { 1400, 233 }, { 640, 801 }, { 1802, 1010 },
            { 35, 540 } };
        const SealedVault vault = SealedVault::create(clicks, QSize(1920, 1080), NewRecoveryCode(), params);

        const PlainTable thousand = plainTableOf(makeBenchTable(1000));
        writeSealed(sealedPath, vault, thousand);
        std::vector<double> unlock;
        for (int run = 0; run < runs; ++run) {
            TIniFile::ForgetKeptContent(); // the file parsed, as at start-up
            const auto start = std::chrono::steady_clock::now();
            SealedHeader header;
            {
                const TIniFile ini(sealedPath);
                header = ReadSealedSection(ini);
            }
            const std::optional<SealedVault> opened = SealedVault::unlockWithClicks(header, clicks);
            if (!opened)
                throw std::runtime_error("the clicks did not open the vault");
            const PlainTable table = opened->openTable(header);
            unlock.push_back(msSince(start));
            if (table.size() != thousand.size())
                throw std::runtime_error("unlock lost rows");
        }
        std::printf("crypto_unlock entries=1000 ms=%.0f\n", median(unlock));
        std::fflush(stdout);

        const BenchTable scrambled = makeBenchTable(10000);
        const PlainTable plain = plainTableOf(scrambled);
        writeSealed(sealedPath, vault, plain); // each vault exists, as after the first save
        SaveTable(scrambledPath, scrambled);
        std::vector<double> save, floor, scrambledSave, scrambledFloor;
        const auto timeFloor = [&floorPath](const QString& of, std::vector<double>& into) {
            const QByteArray bytes = fileBytes(of);
            const auto start = std::chrono::steady_clock::now();
            if (!writeFloor(floorPath, bytes))
                throw std::runtime_error("floor write failed");
            into.push_back(msSince(start));
        };
        const auto timeSave = [&] {
            const auto start = std::chrono::steady_clock::now();
            writeSealed(sealedPath, vault, plain);
            save.push_back(msSince(start));
        };
        const auto timeScrambled = [&] {
            const auto start = std::chrono::steady_clock::now();
            SaveTable(scrambledPath, scrambled);
            scrambledSave.push_back(msSince(start));
        };
        for (int run = 0; run < runs; ++run) {
            // Each save and its floor take turns at going first (see the
            // vault benchmark: an fsync right after another one is faster).
            if (run % 2 == 0) {
                timeSave();
                timeFloor(sealedPath, floor);
                timeScrambled();
                timeFloor(scrambledPath, scrambledFloor);
            } else {
                timeFloor(sealedPath, floor);
                timeSave();
                timeFloor(scrambledPath, scrambledFloor);
                timeScrambled();
            }
        }
        const double s = median(save);
        const double f = median(floor);
        const double ss = median(scrambledSave);
        const double sf = median(scrambledFloor);
        std::printf(
            "crypto_save entries=10000 ms=%.1f floor_ms=%.1f ratio=%.2f vs_scrambled=%.2f bytes=%lld\n", s, f,
            s / f, s / ss, static_cast<long long>(QFile(sealedPath).size()));
        std::printf("scrambled_save entries=10000 ms=%.1f floor_ms=%.1f ratio=%.2f bytes=%lld\n", ss, sf,
            ss / sf, static_cast<long long>(QFile(scrambledPath).size()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        setDecoyClockForTesting({});
        return 1;
    }
    setDecoyClockForTesting({});
    return 0;
}
