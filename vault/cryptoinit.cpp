#include "vault/cryptoinit.h"

#include <sodium.h>

#include "base/kaldrinoerror.h"

void EnsureCryptoReady()
{
    // sodium_init() is safe to call again and from any thread: 0 the first
    // time, 1 afterwards, -1 on failure.
    if (sodium_init() < 0)
        throw KaldrinoError("La bibliothèque de chiffrement n'a pas pu démarrer");
}
