/*
 * Writes a random number of decoy entries into the vault file's secret section. Each entry is an
 * encoded random short text stored under an encoded random number. The generator is seeded by the
 * UTC time of day, or by a test's replacement clock when one is set.
 */
#include "vault/decoys.h"

#include <QDateTime>
#include <QTime>

#include "base/textconv.h"
#include "vault/encryptdecrypt.h"
#include "vault/inifile.h"
#include "vault/vaultlayout.h"

namespace {

std::function<std::uint32_t()>& clockOverride()
{
    static std::function<std::uint32_t()> clock;
    return clock;
}

} // namespace

std::uint32_t DecoyRandom::below(std::uint32_t n)
{
    // Each draw advances the seed first; the high 32 bits of seed times n fall in 0 to n-1, e.g.
    // seed 0 becomes 1 and below(10) gives (1*10)>>32 = 0.
    m_seed = m_seed * 134775813u + 1u;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(m_seed) * n) >> 32);
}

std::uint32_t DecoySeedFromClock()
{
    const QTime t = QDateTime::currentDateTimeUtc().time();
    return static_cast<std::uint32_t>(((t.hour() * 60 + t.minute()) * 60 + t.second()) * 1000 + t.msec());
}

void setDecoyClockForTesting(std::function<std::uint32_t()> clock)
{
    clockOverride() = std::move(clock);
}

void WriteDecoys(TIniFile& ini)
{
    const auto& clock = clockOverride();
    DecoyRandom random(clock ? clock() : DecoySeedFromClock());

    const std::uint32_t count = 1 + random.below(10);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t length = 1 + random.below(20);
        std::string text(length, '\0');
        for (char& c : text)
            c = static_cast<char>(1 + random.below(26));
        const std::string value = EncryptText(text);
        const std::uint32_t number = 1 + random.below(1000);
        // The same drawn number yields the same key, so a later decoy replaces an earlier one.
        ini.WriteEntry(vault::SecretSection(), EncryptText(IntToText(number)), value);
    }
}

void WriteDecoys(const QString& iniPath)
{
    TIniFile ini(iniPath);
    WriteDecoys(ini);
    ini.UpdateFile();
}
