#include "numtext/SeventeenDigits.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zeltrovan {

namespace {

__extension__ typedef unsigned __int128 TWide;

constexpr std::uint64_t Pow10_16 = 10'000'000'000'000'000ULL;
constexpr std::uint64_t Pow10_17 = 100'000'000'000'000'000ULL;
// 5^27 is the largest power of five below 2^63, so m * 5^p stays below 2^116.
constexpr int LargestScale = 27;

constexpr std::array<std::uint64_t, LargestScale + 1> PowersOfFive = [] {
    std::array<std::uint64_t, LargestScale + 1> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= 5;
    }
    return powers;
}();

// round(mantissa * 2^exponent2 * 10^p), half to even, exactly; p in 0..LargestScale.
std::uint64_t ScaledRounded(std::uint64_t mantissa, int exponent2, int p) {
    const TWide product = static_cast<TWide>(mantissa) * PowersOfFive[static_cast<std::size_t>(p)];
    const int shift = exponent2 + p;
    if (shift >= 0) {
        return static_cast<std::uint64_t>(product << shift);
    }
    const int dropped = -shift;
    const TWide quotient = product >> dropped;
    const TWide remainder = product - (quotient << dropped);
    const TWide half = static_cast<TWide>(1) << (dropped - 1);
    const bool up = remainder > half || (remainder == half && (quotient & 1) != 0);
    return static_cast<std::uint64_t>(quotient) + (up ? 1 : 0);
}

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Eight digits of value < 10^8, in four pairs computed side by side.
void PutEightDigits(char* text, std::uint32_t value) {
    const std::uint32_t high = value / 10000;
    const std::uint32_t low = value % 10000;
    std::memcpy(text, DigitPairs + 2 * (high / 100), 2);
    std::memcpy(text + 2, DigitPairs + 2 * (high % 100), 2);
    std::memcpy(text + 4, DigitPairs + 2 * (low / 100), 2);
    std::memcpy(text + 6, DigitPairs + 2 * (low % 100), 2);
}

// The 17 digits of 10^16 <= digits < 10^17.
void PutDigits(char* text, std::uint64_t digits) {
    constexpr std::uint64_t Pow10_8 = 100'000'000;
    text[0] = static_cast<char>('0' + digits / Pow10_16);
    PutEightDigits(text + 1, static_cast<std::uint32_t>(digits / Pow10_8 % Pow10_8));
    PutEightDigits(text + 9, static_cast<std::uint32_t>(digits % Pow10_8));
}

char* PutExponent(char* at, int exponent) {
    *at++ = 'e';
    *at++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100) {
        *at++ = static_cast<char>('0' + magnitude / 100);
    }
    *at++ = static_cast<char>('0' + magnitude / 10 % 10);
    *at++ = static_cast<char>('0' + magnitude % 10);
    return at;
}

} // namespace

char* PutSeventeenDigits(char* at, double value) noexcept {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biasedExponent = static_cast<int>(bits >> 52 & 0x7FF);
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    // Exact integer arithmetic covers 1e-11 < |value| < 1e17, where 10^p needs no more than
    // 5^27: measured data. Zero, the rest and the non-finite values go the general, slower way.
    const double magnitude = std::fabs(value);
    if (!(magnitude > 1e-11 && magnitude < 1e17)) {
        return std::to_chars(at, at + SeventeenDigitsMaxLength, value, std::chars_format::general, 17).ptr;
    }
    const int exponent2 = biasedExponent - 1075;
    // floor(log2 |value|) * log10(2), rounded down (the factor 1233 / 4096 gives that exactly
    // over this range): floor(log10 |value|) or one less. One less shows as 18 digits.
    const int decimalEstimate = ((exponent2 + 52) * 1233) >> 12;
    int p = 16 - decimalEstimate;
    if (p > LargestScale) {
        p = LargestScale;
    }
    std::uint64_t digits = ScaledRounded(mantissa, exponent2, p);
    if (digits >= Pow10_17) {
        --p;
        digits = ScaledRounded(mantissa, exponent2, p);
    }
    // 10^16 <= digits < 10^17 now; the first digit's power of ten:
    const int decimalExponent = 16 - p;

    char text[17];
    PutDigits(text, digits);
    int kept = 17;
    while (text[kept - 1] == '0') {
        --kept;
    }

    if (value < 0) {
        *at++ = '-';
    }
    if (decimalExponent < -4) {
        *at++ = text[0];
        if (kept > 1) {
            *at++ = '.';
            for (int i = 1; i < kept; ++i) {
                *at++ = text[i];
            }
        }
        return PutExponent(at, decimalExponent);
    }
    if (decimalExponent < 0) {
        *at++ = '0';
        *at++ = '.';
        for (int i = -1; i > decimalExponent; --i) {
            *at++ = '0';
        }
        for (int i = 0; i < kept; ++i) {
            *at++ = text[i];
        }
        return at;
    }
    for (int i = 0; i <= decimalExponent; ++i) {
        *at++ = text[i];
    }
    if (kept > decimalExponent + 1) {
        *at++ = '.';
        for (int i = decimalExponent + 1; i < kept; ++i) {
            *at++ = text[i];
        }
    }
    return at;
}

} // namespace zeltrovan
