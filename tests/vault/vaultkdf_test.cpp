#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <string>
#include <vector>

#include "base/kaldrinoerror.h"
#include "vault/kdfcalibration.h"
#include "vault/vaultkdf.h"

namespace {

// libsodium's lowest cost: a derivation takes a fraction of a millisecond.
constexpr KdfParams kQuick { 1, 8192 };

std::vector<unsigned char> keyOf(const std::string& secret, const KdfSalt& salt, const KdfParams& params)
{
    const SecureBytes key
        = DeriveKey(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), salt, params);
    return { key.data(), key.data() + key.size() };
}

TEST(DeriveKey, DependsOnTheSecretTheSaltAndTheCost)
{
    const KdfSalt salt = RandomKdfSalt();
    KdfSalt otherSalt = salt;
    otherSalt[15] ^= 1;
    const auto key = keyOf("clics", salt, kQuick);
    ASSERT_EQ(key.size(), kDerivedKeyBytes);
    EXPECT_EQ(keyOf("clics", salt, kQuick), key);
    EXPECT_NE(keyOf("clicS", salt, kQuick), key);
    EXPECT_NE(keyOf("clics", otherSalt, kQuick), key);
    EXPECT_NE(keyOf("clics", salt, { 2, 8192 }), key);
    EXPECT_NE(keyOf("clics", salt, { 1, 16384 }), key);
    EXPECT_NE(RandomKdfSalt(), RandomKdfSalt());
}

TEST(DeriveKey, MemoryThatCannotBeHadIsAnErrorForTheUser)
{
    // libsodium's largest memory, 4 TiB: the kernel refuses the mapping at
    // once unless it is set to promise any amount (then the derivation
    // would start filling it).
    QFile overcommit("/proc/sys/vm/overcommit_memory");
    if (overcommit.open(QIODevice::ReadOnly) && overcommit.readAll().trimmed() == "1")
        GTEST_SKIP() << "the kernel grants any mapping";
    const KdfParams absurd { 1, 4398046510080ull };
    try {
        keyOf("clics", RandomKdfSalt(), absurd);
        FAIL() << "derived";
    } catch (const KaldrinoError& e) {
        EXPECT_STREQ(
            e.what(), "Mémoire insuffisante pour calculer la clé du tableau chiffré (4194304 Mio demandés).");
    }
}

TEST(KdfParamsWithinBounds, AcceptsWhatCalibrationAndTestsMakeOnly)
{
    struct Case {
        KdfParams params;
        bool accepted;
    };
    constexpr std::uint64_t MiB = 1 << 20;
    const Case cases[] = {
        { kQuick, true },
        { InteractiveKdfParams(), true },
        { { 64, 256 * MiB }, true },
        { { 4, 1024 * MiB }, true },
        { { 0, 256 * MiB }, false },
        { { 65, 64 * MiB }, false },
        { { 1, 8191 }, false },
        { { 1, 1024 * MiB + 1 }, false },
        // Each within bounds, together too long.
        { { 64, 1024 * MiB }, false },
        { { 17, 1024 * MiB }, false },
        { { 16, 1024 * MiB }, true },
        { { ~0ull, ~0ull }, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KdfParamsWithinBounds(c.params), c.accepted)
            << "ops " << c.params.opsLimit << ", memory " << c.params.memLimit;
    }
}

// A machine on which a derivation takes `base` seconds plus `perGiBPass`
// seconds for each pass over each GiB of memory.
struct Machine {
    double base;
    double perGiBPass;
    double seconds(const KdfParams& p) const
    {
        return base + perGiBPass * double(p.opsLimit) * double(p.memLimit) / double(1 << 30);
    }
};

TEST(CalibrateClickKdf, ReachesTheTargetTimeWithoutGoingBelowTheFloor)
{
    constexpr std::uint64_t MiB = 1 << 20;
    constexpr std::uint64_t GiB = 1024 * MiB;
    struct Case {
        const char* name;
        Machine machine;
        std::uint64_t available;
        std::uint64_t expectedMemory;
        bool inTargetTime;
    };
    const Case cases[] = {
        { "this kind of machine", { 0.08, 0.68 }, 8 * GiB, 256 * MiB, true },
        { "a fast machine", { 0.01, 0.1 }, 8 * GiB, 256 * MiB, true },
        { "little memory available", { 0.02, 0.68 }, 400 * MiB, 64 * MiB, true },
        { "twice the moderate memory exactly", { 0.08, 0.68 }, 512 * MiB, 256 * MiB, true },
        // 2 passes over 256 MiB take 1.7 s: less memory rather than a long
        // wait at every opening.
        { "a slow machine", { 0.1, 3.2 }, 8 * GiB, 128 * MiB, true },
        // Too slow even for the floor: the floor all the same.
        { "a very slow machine", { 0.5, 40.0 }, 8 * GiB, 64 * MiB, false },
        // Faster than the most passes allowed can slow down.
        { "an absurdly fast machine", { 0.0, 0.0001 }, 8 * GiB, 256 * MiB, false },
    };
    for (const Case& c : cases) {
        int timings = 0;
        const KdfParams params = CalibrateClickKdf(c.available, [&](const KdfParams& p) {
            ++timings;
            return c.machine.seconds(p);
        });
        const double seconds = c.machine.seconds(params);
        EXPECT_EQ(params.memLimit, c.expectedMemory) << c.name;
        EXPECT_GE(params.opsLimit, InteractiveKdfParams().opsLimit) << c.name;
        EXPECT_GE(params.memLimit, InteractiveKdfParams().memLimit) << c.name;
        EXPECT_TRUE(KdfParamsWithinBounds(params)) << c.name;
        EXPECT_LE(timings, 8) << c.name;
        if (c.inTargetTime) {
            EXPECT_GE(seconds, 0.5) << c.name << ": " << params.opsLimit << " passes";
            EXPECT_LE(seconds, 1.0) << c.name << ": " << params.opsLimit << " passes";
        }
    }
}

} // namespace
