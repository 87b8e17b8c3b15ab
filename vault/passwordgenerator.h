#pragma once

#include <QString>
#include <string_view>

// New passwords for the table: kGeneratedLength characters drawn from the
// system's cryptographic generator, from upper- and lower-case letters,
// digits and a few symbols, with at least one of each kind. Letters and
// digits that are easily mistaken for one another (0 and O, 1, l and I)
// are left out; every character is plain ASCII, so either kind of vault
// keeps it as it is.
inline constexpr int kGeneratedLength = 20;
inline constexpr std::string_view kGeneratedUpper = "ABCDEFGHJKLMNPQRSTUVWXYZ";
inline constexpr std::string_view kGeneratedLower = "abcdefghijkmnopqrstuvwxyz";
inline constexpr std::string_view kGeneratedDigits = "23456789";
inline constexpr std::string_view kGeneratedSymbols = "!#$%&*+-=?@_";

// Throws KaldrinoError when the generator cannot start.
QString GeneratePassword();
