/*
 * Builds the same table the vault benchmarks save on every call, and supplies a millisecond clock,
 * a median and the floor of a save: one write to a temporary file, fsync, then rename over the
 * target.
 */
#include "benchshared.h"

#include <QString>
#include <algorithm>
#include <fcntl.h>
#include <random>
#include <unistd.h>

BenchTable makeBenchTable(int entries)
{
    static const char* const words[] = { "banque", "messagerie", "impôts", "sécurité sociale", "école",
        "électricité", "forêt", "crédit", "pâtisserie", "hôpital", "théâtre" };
    static const std::string accents = "\xE9\xE8\xEA\xE0\xE7\xF4\xEE\xF9\xC9";
    // A fixed seed, so every run saves the same data and timings compare.
    std::mt19937 random(42);
    BenchTable table;
    table.setRowCount(entries + 1);
    table.setCell(0, 0, "Description");
    table.setCell(1, 0, "Mot de passe");
    for (int r = 1; r <= entries; ++r) {
        // 10 plus 0..30 gives 10 to 40 characters; words are appended with a space until long
        // enough, then cut to that length, possibly mid-word.
        const std::size_t length = 10 + random() % 31;
        std::string description;
        while (description.size() < length) {
            const QString word = QString::fromUtf8(words[random() % std::size(words)]);
            description += word.toLatin1().toStdString() + ' ';
        }
        description.resize(length);
        std::string password;
        for (std::size_t i = 0; i < 10 + random() % 31; ++i) {
            // 9 picks in 70 take one of the nine bytes of accents; the rest take a printable ASCII
            // character from '!' upward, 94 choices.
            const unsigned pick = random() % 70;
            password += pick < 9 ? accents[pick] : static_cast<char>('!' + random() % 94);
        }
        table.setCell(0, r, description);
        table.setCell(1, r, password);
    }
    return table;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    // samples must not be empty; with an even count the upper middle wins, e.g. index 2 of 4.
    return samples[samples.size() / 2];
}

bool writeFloor(const QByteArray& path, const QByteArray& bytes)
{
    const QByteArray temp = path + ".floor";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short write counts as a failure, and fsync runs before rename so the renamed file's bytes
    // are already on disk.
    const bool ok = ::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size()
        && ::fsync(fd) == 0;
    ::close(fd);
    return ok && ::rename(temp.constData(), path.constData()) == 0;
}
