#pragma once

#include <QString>
#include <optional>

#include "vault/securebytes.h"
#include "vault/vaultkdf.h"

// The recovery code: a second way to the same data key, for a user who has
// forgotten the clicks. 24 characters drawn uniformly from 22 that cannot be
// mistaken for one another when copied by hand (no 0, O, Q, 1, I, L, 2, Z,
// 5, S, 8, B, nor G beside 6 or U beside V): 107 random bits, shown in six
// groups of four, as "ACDE-FHJK-MNPR-TVWX-Y346-79AC".
inline constexpr char kRecoveryAlphabet[] = "ACDEFHJKMNPRTVWXY34679";
inline constexpr int kRecoveryCodeLength = 24;
inline constexpr int kRecoveryGroupLength = 4;

QString NewRecoveryCode();

// The code as typed, without blanks or dashes and in capitals.
QString NormalisedRecoveryCode(const QString& typed);

// Whether two typings are the same code (blanks, dashes and letter case
// ignored): the confirmation window's OK.
bool SameRecoveryCode(const QString& a, const QString& b);

// The key the code gives under that salt, or none when the text cannot be a
// code (not 24 characters of the alphabet once normalised): a mistyped code
// costs no derivation. Throws what DeriveKey throws.
std::optional<SecureBytes> DeriveRecoveryKey(
    const QString& typed, const KdfSalt& salt, const KdfParams& params);

// The cost of the recovery key. Its 107 random bits put guessing out of
// reach whatever one derivation costs, so the stretching the clicks need
// adds nothing here: libsodium's INTERACTIVE cost keeps the recovery quick
// and within a small machine's memory.
KdfParams RecoveryKdfParams();
