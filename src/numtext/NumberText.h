#pragma once

#include <cstdint>
#include <string_view>

namespace zeltrovan {

enum class TParseError : std::uint8_t {
    None,
    Empty, // nothing but spaces (or nothing at all)
    WrongCharacter,
    NoDigits,   // a sign, prefix or exponent without the digits it needs
    OutOfRange, // whole number outside 32 bits; fraction too large for a double
};

template <class T> struct TParsed {
    T Value{};
    TParseError Error = TParseError::None;
    explicit operator bool() const noexcept { return Error == TParseError::None; }
};

// The whole-number boxes: leading spaces (code 32 only), then either an optional sign and
// decimal digits within the 32-bit signed range, or one of the prefixes $ x X 0x 0X and
// hexadecimal digits read as a 32-bit two's-complement pattern. Nothing may follow.
TParsed<std::int32_t> ParseWholeNumber(std::string_view text) noexcept;

// The fractional fields: leading spaces, sign, digits around the one-character decimal
// separator, exponent E/e (its digits read only until the value reaches 500), trailing spaces.
// A NUL byte ends the text. Digits are accumulated and scaled in extended precision, then
// rounded to double; too large fails with OutOfRange, too small gives zero or a subnormal.
// Raises no floating-point fault flag.
TParsed<double> ParseFraction(std::string_view text, char decimalSeparator) noexcept;

// The fields of a delimited table: as ParseFraction, but a NUL byte anywhere is a wrong
// character and an exponent letter needs its digits (1e and 1e+ fail), since such a field is
// damage in a table, not a value the window's column reading would take.
TParsed<double> ParseFieldFraction(std::string_view text, char decimalSeparator) noexcept;

// A count or index as a command line writes it: decimal digits only, at least one, below 2^64.
TParsed<std::uint64_t> ParseDecimalDigits(std::string_view text) noexcept;

// A number as a command line or a list of periods writes it, with nothing around it: an
// optional '-', digits around an optional '.', then an optional exponent E/e with an optional
// sign and at least one digit. Its value is read as ParseFraction reads it with '.'.
TParsed<double> ParsePlainDecimal(std::string_view text) noexcept;

// "EOL" in any letter case, with nothing else in the box.
bool IsEndOfLineWord(std::string_view text) noexcept;

} // namespace zeltrovan
