#pragma once

#include <functional>
#include <memory>

#include "secret/clickverifier.h"
#include "vault/sealedsection.h"

class SealedVault;

// The clicks of an encrypted vault: mapped into the recorded picture's
// pixels, their cells give the key that must unwrap the data key. A
// different number of clicks fails at once; otherwise the derivation runs
// (the screen shows the busy cursor meanwhile). On success `opened` is
// handed the open vault.
ClickVerifier SealedSecretVerifier(
    SealedHeader header, std::function<void(std::shared_ptr<SealedVault>)> opened);
