#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "vault/vaultkdf.h"

// The cost of the click key, chosen once when a vault is encrypted so that
// one derivation takes 0.5 to 1 s on this machine: long enough that trying
// click sequences from a copied file is slow, short enough for every
// opening. The memory is libsodium's MODERATE (256 MiB) when the machine has
// twice that available, INTERACTIVE (64 MiB) otherwise; the passes then grow
// toward 0.75 s. A machine too slow for 1 s even at 2 passes gets less
// memory, never below INTERACTIVE: the floor holds even when the time
// cannot.

// Seconds one derivation takes with those parameters.
using KdfTimer = std::function<double(const KdfParams&)>;

// availableMemory in bytes. Calls the timer a few times (at most eight).
KdfParams CalibrateClickKdf(std::uint64_t availableMemory, const KdfTimer& secondsFor);

// The same on this machine: its available memory, real derivations.
KdfParams CalibrateClickKdf();

// Times one real derivation.
double SecondsForOneDerivation(const KdfParams& params);

// The cost a vault encrypted now gets: CalibrateClickKdf(), unless a test
// set one (setClickKdfForTesting) to keep its derivations quick.
KdfParams ClickKdfForNewVault();
void setClickKdfForTesting(std::optional<KdfParams> params);
