/*
 * Picks the click key's cost by timing real derivations. Memory comes first: it is halved while
 * one derivation takes over a second. The passes are then rescaled toward the target, with at most
 * kMaxTimings timings in all. ClickKdfForNewVault returns a test's fixed parameters instead when
 * one is set.
 */
#include "vault/kdfcalibration.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "vault/availablememory.h"

namespace {

constexpr double kFastest = 0.5;
constexpr double kTarget = 0.75;
constexpr double kSlowest = 1.0;
constexpr int kMaxTimings = 8;

} // namespace

KdfParams CalibrateClickKdf(std::uint64_t availableMemory, const KdfTimer& secondsFor)
{
    const KdfParams floor = InteractiveKdfParams();
    KdfParams params { floor.opsLimit,
        availableMemory >= 2 * kModerateKdfMemory ? kModerateKdfMemory : floor.memLimit };
    int timings = 1;
    double seconds = secondsFor(params);
    // Halving stops before memory would fall below the floor, so a slow machine may still end over
    // a second.
    while (seconds > kSlowest && params.memLimit / 2 >= floor.memLimit && timings < kMaxTimings) {
        params.memLimit /= 2;
        seconds = secondsFor(params);
        ++timings;
    }
    // The time grows about in proportion to the passes; a fixed part (the
    // memory's first touch) makes each estimate a little short, which the
    // next round corrects.
    while ((seconds < kFastest || seconds > kSlowest) && timings < kMaxTimings) {
        // Example: 4 passes timed at 0.3 s give 0.075 s per pass, and round(0.75 / 0.075) = 10
        // passes before clamping; the 1 ms minimum keeps a zero timing from dividing by zero.
        const double perPass = std::max(seconds, 1e-3) / static_cast<double>(params.opsLimit);
        const double wanted = std::clamp(std::round(kTarget / perPass), static_cast<double>(floor.opsLimit),
            static_cast<double>(kMaxKdfOps));
        const auto ops = static_cast<std::uint64_t>(wanted);
        // Unchanged passes, as when the clamp pins them at a bound, would only repeat the same
        // timing.
        if (ops == params.opsLimit)
            break;
        params.opsLimit = ops;
        seconds = secondsFor(params);
        ++timings;
    }
    return params;
}

KdfParams CalibrateClickKdf()
{
    return CalibrateClickKdf(AvailablePhysicalMemory(), SecondsForOneDerivation);
}

double SecondsForOneDerivation(const KdfParams& params)
{
    const KdfSalt salt = RandomKdfSalt();
    const unsigned char secret[16] = {};
    const auto start = std::chrono::steady_clock::now();
    const SecureBytes key = DeriveKey(secret, sizeof secret, salt, params);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

namespace {

std::optional<KdfParams>& clickKdfOverride()
{
    static std::optional<KdfParams> params;
    return params;
}

} // namespace

KdfParams ClickKdfForNewVault()
{
    return clickKdfOverride() ? *clickKdfOverride() : CalibrateClickKdf();
}

void setClickKdfForTesting(std::optional<KdfParams> params)
{
    clickKdfOverride() = params;
}
