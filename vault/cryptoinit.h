#pragma once

// Starts libsodium once per process (later calls return at once). Every
// function of the encrypted vault calls it before its first use of the
// library. Throws KaldrinoError when the library cannot start (no source of
// random numbers).
void EnsureCryptoReady();
