#include "numtext/NumberText.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <limits>

namespace zeltrovan {

namespace {

bool IsDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// The digit's value for a decimal digit, above 9 for any other byte.
unsigned DigitValue(char c) noexcept {
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
}

// 0..15 for a hexadecimal digit of either case, 16 for anything else.
unsigned HexDigitValue(char c) noexcept {
    if (IsDigit(c)) {
        return DigitValue(c);
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<unsigned>(c - 'A' + 10);
    }
    return 16;
}

const char* SkipSpaces(const char* p, const char* end) noexcept {
    while (p != end && *p == ' ') {
        ++p;
    }
    return p;
}

template <class T> TParsed<T> Failed(TParseError error) noexcept {
    return TParsed<T>{T{}, error};
}

// After a hexadecimal prefix: at least one digit, all 32 bits usable, read as two's complement.
TParsed<std::int32_t> ParseHexDigits(const char* p, const char* end) noexcept {
    if (p == end) {
        return Failed<std::int32_t>(TParseError::NoDigits);
    }
    std::uint64_t value = 0;
    for (; p != end; ++p) {
        const unsigned digit = HexDigitValue(*p);
        if (digit > 15) {
            return Failed<std::int32_t>(TParseError::WrongCharacter);
        }
        value = value * 16 + digit;
        if (value > 0xFFFFFFFFu) {
            return Failed<std::int32_t>(TParseError::OutOfRange);
        }
    }
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(value)), TParseError::None};
}

// Powers of ten that an 80-bit long double holds exactly (5^27 < 2^64).
constexpr long double ExactPowersOfTen[] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L,
};
constexpr int LargestExactPower = 27;

// Digits of the mantissa kept exactly: 10^19 - 1 < 2^64.
constexpr int KeptDigits = 19;

// The smallest magnitude that rounds to infinity: DBL_MAX plus half of its last place.
constexpr long double DoubleOverflowThreshold = 0x1.fffffffffffff8p1023L;

// Decimal orders outside which the result is certainly too large, or certainly rounds to zero,
// whatever the kept digits are. Between them every intermediate stays far inside the range of
// long double, so scaling raises neither overflow nor underflow.
constexpr std::int64_t OrderCertainlyTooLarge = 310;
constexpr std::int64_t OrderCertainlyZero = -345;

constexpr std::uint64_t IntegerPowersOfTen[] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};
constexpr std::int64_t LargestIntegerPower = 19;

// The largest mantissa whose product with 10^k stays below 2^64; a table, so that a field of
// whole numbers costs no integer division.
constexpr auto LargestMultiplicands = [] {
    std::array<std::uint64_t, std::size(IntegerPowersOfTen)> limits{};
    for (std::size_t k = 0; k < limits.size(); ++k) {
        limits[k] = std::numeric_limits<std::uint64_t>::max() / IntegerPowersOfTen[k];
    }
    return limits;
}();

// A quotient m / 10^k with m < 2^53 and 5^k < 2^11 lies either on a halfway point between two
// doubles or farther from it than half a place of long double, so dividing in double rounds
// exactly as dividing in long double and rounding again does.
constexpr std::uint64_t LargestExactDoubleInteger = 1ull << 53;
constexpr double DoublePowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4};
constexpr std::int64_t LargestSafeDivisorPower = 4;

// The common short forms, with the very result the extended path gives: an exact integer
// below 2^64 is rounded once either way, and the quotients above need one double division.
bool ScaleInDouble(std::uint64_t mantissa, std::int64_t exponent, double& result) noexcept {
    if (exponent >= 0) {
        if (exponent > LargestIntegerPower ||
            mantissa > LargestMultiplicands[static_cast<std::size_t>(exponent)]) {
            return false;
        }
        result = static_cast<double>(mantissa * IntegerPowersOfTen[exponent]);
        return true;
    }
    if (exponent < -LargestSafeDivisorPower || mantissa >= LargestExactDoubleInteger) {
        return false;
    }
    result = static_cast<double>(mantissa) / DoublePowersOfTen[-exponent];
    return true;
}

// Decimal digits of value, none for 0.
int DecimalDigits(std::uint64_t value) noexcept {
    int digits = 0;
    for (; value != 0; value /= 10) {
        ++digits;
    }
    return digits;
}

// mantissa * 10^exponent in extended precision, rounded once to double.
TParsed<double> Scale(std::uint64_t mantissa, std::int64_t exponent, bool negative) noexcept {
    if (mantissa == 0) {
        return {negative ? -0.0 : 0.0, TParseError::None};
    }
    double rounded = 0;
    if (ScaleInDouble(mantissa, exponent, rounded)) {
        return {negative ? -rounded : rounded, TParseError::None};
    }
    // The kept digits begin with a significant one, so they are as many as the mantissa's.
    const std::int64_t order = exponent + DecimalDigits(mantissa);
    if (order > OrderCertainlyTooLarge) {
        return Failed<double>(TParseError::OutOfRange);
    }
    if (order < OrderCertainlyZero) {
        return {negative ? -0.0 : 0.0, TParseError::None};
    }
    long double value = static_cast<long double>(mantissa);
    int remaining = static_cast<int>(exponent < 0 ? -exponent : exponent);
    while (remaining > 0) {
        const int step = remaining < LargestExactPower ? remaining : LargestExactPower;
        if (exponent < 0) {
            value /= ExactPowersOfTen[step];
        } else {
            value *= ExactPowersOfTen[step];
        }
        remaining -= step;
    }
    if (value >= DoubleOverflowThreshold) {
        return Failed<double>(TParseError::OutOfRange);
    }
    rounded = static_cast<double>(value);
    return {negative ? -rounded : rounded, TParseError::None};
}

// The digits of a mantissa as they are read: the first KeptDigits significant ones exactly in
// Value, which with Exponent gives the number; later integer digits only raise the exponent
// and later fraction digits are below extended precision anyway.
struct TMantissa {
    std::uint64_t Value = 0;
    std::int64_t Exponent = 0;
    // Digits read, leading zeros included; above KeptDigits once a run was read by
    // ReadManyDigits, whose count of significant digits then takes over.
    int Read = 0;
};

// A digit run that may bring more than KeptDigits digits, and where it ends. Leading zeros
// leave Value at 0 and must not use up the kept places, so the significant digits are
// counted; those of Value are all significant.
struct TDigitRun {
    const char* End;
    TMantissa Mantissa;
};
// Kept out of line, and taking and giving the mantissa by value, so that the common path keeps
// its mantissa in registers.
[[gnu::noinline]] TDigitRun ReadManyDigits(const char* p, const char* end, bool fraction,
                                           TMantissa mantissa) noexcept {
    int significant = DecimalDigits(mantissa.Value);
    mantissa.Read = KeptDigits + 1;
    for (; p != end && IsDigit(*p); ++p) {
        if (significant < KeptDigits) {
            mantissa.Value = mantissa.Value * 10 + DigitValue(*p);
            significant += mantissa.Value != 0 ? 1 : 0;
            mantissa.Exponent -= fraction ? 1 : 0;
        } else if (!fraction) {
            ++mantissa.Exponent;
        }
    }
    return {p, mantissa};
}

// A run of digits at p, the integer or the fraction part; returns where the run ends. A field
// is mostly short; its digits are then taken with no bookkeeping beyond the value.
const char* ReadDigits(const char* p, const char* end, bool fraction, TMantissa& mantissa) noexcept {
    if (end - p > KeptDigits - mantissa.Read) {
        const TDigitRun run = ReadManyDigits(p, end, fraction, mantissa);
        mantissa = run.Mantissa;
        return run.End;
    }
    // The rest of the text holds too few bytes to take the digits read past KeptDigits, so
    // none is dropped and Value stays below 10^KeptDigits < 2^64, leading zeros or not: the
    // digits need no check but their own and are counted by where the run stops.
    const char* const first = p;
    std::uint64_t value = mantissa.Value;
    for (; p != end; ++p) {
        const unsigned digit = DigitValue(*p);
        if (digit > 9) {
            break;
        }
        value = value * 10 + digit;
    }
    mantissa.Value = value;
    const int count = static_cast<int>(p - first);
    mantissa.Read += count;
    mantissa.Exponent -= fraction ? count : 0;
    return p;
}

} // namespace

TParsed<std::int32_t> ParseWholeNumber(std::string_view text) noexcept {
    const char* p = text.data();
    const char* const end = p + text.size();
    p = SkipSpaces(p, end);
    if (p == end) {
        return Failed<std::int32_t>(TParseError::Empty);
    }
    if (*p == '$' || *p == 'x' || *p == 'X') {
        return ParseHexDigits(p + 1, end);
    }
    if (*p == '0' && end - p >= 2 && (p[1] == 'x' || p[1] == 'X')) {
        return ParseHexDigits(p + 2, end);
    }

    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    if (p == end) {
        return Failed<std::int32_t>(TParseError::NoDigits);
    }
    // The magnitude may reach 2^31 for the negative end of the range.
    const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    std::uint64_t magnitude = 0;
    for (; p != end; ++p) {
        if (!IsDigit(*p)) {
            return Failed<std::int32_t>(TParseError::WrongCharacter);
        }
        magnitude = magnitude * 10 + DigitValue(*p);
        if (magnitude > limit) {
            return Failed<std::int32_t>(TParseError::OutOfRange);
        }
    }
    const auto value = static_cast<std::int64_t>(magnitude);
    return {static_cast<std::int32_t>(negative ? -value : value), TParseError::None};
}

TParsed<double> ParseFraction(std::string_view text, char decimalSeparator) noexcept {
    // A NUL ends the text; none of the characters taken below is one, so the scan stops at it
    // and only the places that ask for the end of the text look for it.
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto atTextEnd = [end](const char* at) { return at == end || *at == '\0'; };
    const bool separatorUsable = decimalSeparator != '\0';
    p = SkipSpaces(p, end);
    if (atTextEnd(p)) {
        return Failed<double>(TParseError::Empty);
    }

    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }

    TMantissa mantissa;
    const char* const integerDigits = p;
    p = ReadDigits(p, end, false, mantissa);
    bool sawMantissa = p != integerDigits;
    if (p != end && *p == decimalSeparator && separatorUsable) {
        sawMantissa = true;
        p = ReadDigits(p + 1, end, true, mantissa);
    }
    if (!sawMantissa) {
        const bool missingOnly = atTextEnd(p) || *p == 'E' || *p == 'e';
        return Failed<double>(missingOnly ? TParseError::NoDigits : TParseError::WrongCharacter);
    }

    if (p != end && (*p == 'E' || *p == 'e')) {
        ++p;
        const bool negativeExponent = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+')) {
            ++p;
        }
        // Digits are taken while the value is below 500, so it stays below 5000.
        int written = 0;
        for (; p != end && IsDigit(*p); ++p) {
            if (written >= 500) {
                return Failed<double>(TParseError::WrongCharacter);
            }
            written = written * 10 + static_cast<int>(DigitValue(*p));
        }
        mantissa.Exponent += negativeExponent ? -written : written;
    }

    if (!atTextEnd(SkipSpaces(p, end))) {
        return Failed<double>(TParseError::WrongCharacter);
    }
    return Scale(mantissa.Value, mantissa.Exponent, negative);
}

TParsed<double> ParseFieldFraction(std::string_view text, char decimalSeparator) noexcept {
    if (text.find('\0') != std::string_view::npos) {
        return Failed<double>(TParseError::WrongCharacter);
    }
    std::string_view number = text.substr(0, text.find_last_not_of(' ') + 1);
    if (!number.empty() && (number.back() == '+' || number.back() == '-')) {
        number.remove_suffix(1);
    }
    if (number.size() > 1 && (number.back() == 'E' || number.back() == 'e')) {
        return Failed<double>(TParseError::NoDigits);
    }
    return ParseFraction(text, decimalSeparator);
}

TParsed<std::uint64_t> ParseDecimalDigits(std::string_view text) noexcept {
    if (text.empty()) {
        return Failed<std::uint64_t>(TParseError::Empty);
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        const unsigned digit = DigitValue(c);
        if (digit > 9) {
            return Failed<std::uint64_t>(TParseError::WrongCharacter);
        }
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return Failed<std::uint64_t>(TParseError::OutOfRange);
        }
        value = value * 10 + digit;
    }
    return {value, TParseError::None};
}

TParsed<double> ParsePlainDecimal(std::string_view text) noexcept {
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p == end) {
        return Failed<double>(TParseError::Empty);
    }
    const auto skipDigits = [&] {
        const char* const first = p;
        while (p != end && IsDigit(*p)) {
            ++p;
        }
        return p != first;
    };
    if (*p == '-') {
        ++p;
    }
    bool sawDigits = skipDigits();
    if (p != end && *p == '.') {
        ++p;
        sawDigits = skipDigits() || sawDigits;
    }
    const auto missing = [&] {
        return Failed<double>(p == end ? TParseError::NoDigits : TParseError::WrongCharacter);
    };
    if (!sawDigits) {
        return missing();
    }
    if (p != end && (*p == 'E' || *p == 'e')) {
        ++p;
        if (p != end && (*p == '-' || *p == '+')) {
            ++p;
        }
        if (!skipDigits()) {
            return missing();
        }
    }
    if (p != end) {
        return Failed<double>(TParseError::WrongCharacter);
    }
    return ParseFraction(text, '.');
}

bool IsEndOfLineWord(std::string_view text) noexcept {
    if (text.size() != 3) {
        return false;
    }
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(text[0]) == 'e' && lower(text[1]) == 'o' && lower(text[2]) == 'l';
}

} // namespace zeltrovan
