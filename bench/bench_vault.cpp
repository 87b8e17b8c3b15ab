#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/fileio.h"
#include "benches.h"
#include "benchshared.h"
#include "vault/decoys.h"
#include "vault/inifile.h"
#include "vault/tablestore.h"

int runVaultBench()
{
    QTemporaryDir dir(QDir::tempPath() + "/kaldrino-bench-XXXXXX");
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString vault = dir.filePath("kaldrino.ini");
    const QByteArray floorPath = QFile::encodeName(dir.filePath("floor.ini"));

    // Decoys are seeded from the time of day in milliseconds: saves made
    // within the same millisecond would draw the same decoys and find
    // nothing to write. Saves of the program are seconds apart; each one
    // here gets a seed of its own.
    std::uint32_t seed = DecoySeedFromClock();
    setDecoyClockForTesting([&seed] { return seed += 7919; });

    struct Result {
        int entries;
        double save;
        double load;
    };
    std::vector<Result> results;
    try {
        for (int entries : { 100, 1000, 10000 }) {
            QFile::remove(vault);
            const BenchTable table = makeBenchTable(entries);
            const int runs = 41;

            SaveTable(vault, table); // the vault exists, as after the first save
            std::vector<double> save;
            std::vector<double> floor;
            std::vector<double> load;
            std::vector<double> parsedSave;
            std::vector<double> keepingSave;
            auto timeSave = [&] {
                const auto start = std::chrono::steady_clock::now();
                SaveTable(vault, table);
                save.push_back(msSince(start));
            };
            auto timeFloor = [&] {
                QFile file(vault);
                file.open(QIODevice::ReadOnly);
                const QByteArray bytes = file.readAll();
                const auto start = std::chrono::steady_clock::now();
                if (!writeFloor(floorPath, bytes))
                    throw std::runtime_error("floor write failed");
                floor.push_back(msSince(start));
            };
            for (int i = 0; i < runs; ++i) {
                // On this disk an fsync right after another one is faster
                // than after a stretch of computing: the save and the floor
                // take turns at going first.
                if (i % 2 == 0) {
                    timeSave();
                    timeFloor();
                } else {
                    timeFloor();
                    timeSave();
                }

                // A load as the program's first one: the file is parsed.
                TIniFile::ForgetKeptContent();
                BenchTable loaded;
                const auto start = std::chrono::steady_clock::now();
                LoadTable(vault, loaded);
                load.push_back(msSince(start));
                if (loaded.rowCount() != table.rowCount())
                    throw std::runtime_error("load lost rows");

                // A save that parses the file first, as after a change made
                // to the vault by something else than this program.
                TIniFile::ForgetKeptContent();
                const auto parsing = std::chrono::steady_clock::now();
                SaveTable(vault, table);
                parsedSave.push_back(msSince(parsing));

                // A save that keeps the file it replaces as a previous
                // version, as the first save of a minute does.
                base::setVersionClockForTesting(
                    [] { return std::chrono::system_clock::now() + 2 * base::kVersionInterval; });
                const auto keeping = std::chrono::steady_clock::now();
                SaveTable(vault, table);
                keepingSave.push_back(msSince(keeping));
                base::setVersionClockForTesting({});
            }
            const double s = median(save);
            const double f = median(floor);
            const double l = median(load);
            std::printf("save entries=%d ms=%.1f floor_ms=%.1f ratio=%.2f\n", entries, s, f, s / f);
            std::printf("load entries=%d ms=%.1f\n", entries, l);
            std::printf("save_parsing entries=%d ms=%.1f\n", entries, median(parsedSave));
            std::printf("save_keeping entries=%d ms=%.1f\n", entries, median(keepingSave));
            results.push_back({ entries, s, l });
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    setDecoyClockForTesting({});
    for (std::size_t i = 1; i < results.size(); ++i) {
        std::printf("scale entries=%d->%d save_x=%.1f load_x=%.1f\n", results[i - 1].entries,
            results[i].entries, results[i].save / results[i - 1].save, results[i].load / results[i - 1].load);
    }
    return 0;
}
