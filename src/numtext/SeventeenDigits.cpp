#include "numtext/SeventeenDigits.h"

#include "numtext/ExponentDigits.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zeltrovan {

namespace {

constexpr std::uint64_t Pow10_8 = 100'000'000;
constexpr std::uint64_t Pow10_16 = 10'000'000'000'000'000ULL;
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

// A 128-bit product as two halves, from 32-bit pieces: portable to every 64-bit target.
struct TWide {
    std::uint64_t High;
    std::uint64_t Low;
};

[[gnu::always_inline]] constexpr TWide Multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t aLow = a & 0xFFFFFFFF;
    const std::uint64_t aHigh = a >> 32;
    const std::uint64_t bLow = b & 0xFFFFFFFF;
    const std::uint64_t bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t middle = (lowLow >> 32) + (highLow & 0xFFFFFFFF) + (lowHigh & 0xFFFFFFFF);
    return {aHigh * bHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & 0xFFFFFFFF)};
}

// round(mantissa * 2^exponent2 * 10^p), half to even, exactly; p in 0..LargestScale. Over the
// range this is used for (1e-11 < value < 1e17) the result is below 10^18 and at most 63 bits
// of the product are dropped.
[[gnu::always_inline]] inline std::uint64_t ScaledRounded(std::uint64_t mantissa, int exponent2, int p) {
    const TWide product = Multiply(mantissa, PowersOfFive[static_cast<std::size_t>(p)]);
    const int shift = exponent2 + p;
    if (shift >= 0) {
        return product.Low << shift;
    }
    const int dropped = -shift;
    const std::uint64_t quotient = (product.Low >> dropped) | (product.High << (64 - dropped));
    // The dropped bits moved to the top of a word, against one half there.
    const std::uint64_t rest = product.Low << (64 - dropped);
    constexpr std::uint64_t Half = std::uint64_t{1} << 63;
    const bool up = rest > Half || (rest == Half && (quotient & 1) != 0);
    return quotient + (up ? 1 : 0);
}

// floor(log2 |value|) * log10(2), rounded down (the factor 1233 / 4096 gives that exactly
// over this range): floor(log10 |value|) or one less.
constexpr int DecimalEstimate(int exponent2) {
    return ((exponent2 + 52) * 1233) >> 12;
}

// The biased exponents of 1e-11 < |value| < 1e17.
constexpr int LowestExponent = 986;
constexpr int HighestExponent = 1079;

// Whether mantissa * 2^exponent2 >= 10^(estimate + 1), exactly: the value times 10^p with
// p = 15 - estimate (at most 27 here) against 10^16.
constexpr bool ReachesNextPower(std::uint64_t mantissa, int exponent2) {
    const int p = 15 - DecimalEstimate(exponent2);
    if (p < 0) {
        return false; // 10^17 and above go the general way
    }
    const TWide product = Multiply(mantissa, PowersOfFive[static_cast<std::size_t>(p)]);
    const int shift = exponent2 + p;
    if (shift >= 0) {
        // product * 2^shift >= 10^16; the product is below 2^64 wherever shift >= 0.
        return product.High != 0 || product.Low >= ((Pow10_16 + (std::uint64_t{1} << shift) - 1) >> shift);
    }
    // product >= 10^16 * 2^dropped, with 10^16 * 2^dropped as two halves.
    const int dropped = -shift;
    const TWide limit = {dropped == 0 ? 0 : Pow10_16 >> (64 - dropped), Pow10_16 << dropped};
    return product.High > limit.High || (product.High == limit.High && product.Low >= limit.Low);
}

// Per biased exponent, the least mantissa (hidden bit included) whose value reaches the next
// power of ten above the binade's estimate; 2^53 where none does.
constexpr std::array<std::uint64_t, HighestExponent - LowestExponent + 1> NextPowerThresholds = [] {
    std::array<std::uint64_t, HighestExponent - LowestExponent + 1> thresholds{};
    for (int biased = LowestExponent; biased <= HighestExponent; ++biased) {
        const int exponent2 = biased - 1075;
        std::uint64_t low = std::uint64_t{1} << 52;
        std::uint64_t high = std::uint64_t{1} << 53; // the answer lies in [low, high]
        while (low < high) {
            const std::uint64_t middle = low + (high - low) / 2;
            if (ReachesNextPower(middle, exponent2)) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        thresholds[static_cast<std::size_t>(biased - LowestExponent)] = low;
    }
    return thresholds;
}();

// The eight decimal digits of value < 10^8 as byte values 0..9 of one word, the first digit in
// the lowest byte: split into halves, quarters and digits in all lanes at once by
// multiplications that divide exactly in this range. Kept in a register, not built in memory:
// reading back bytes just stored costs a stalled load.
[[gnu::always_inline]] inline std::uint64_t EightDigitBytes(std::uint32_t value) {
    const std::uint64_t halves = (value / 10000) | (std::uint64_t{value % 10000} << 32);
    const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007FULL;
    const std::uint64_t quarters = hundreds | ((halves - hundreds * 100) << 16);
    const std::uint64_t tens = ((quarters * 103) >> 10) & 0x000F000F000F000FULL;
    return tens | ((quarters - tens * 10) << 8);
}

// The characters of EightDigitBytes, first character first in memory order.
std::uint64_t DigitCharacters(std::uint64_t digitBytes) {
    const std::uint64_t characters = digitBytes | 0x3030303030303030ULL;
    if constexpr (std::endian::native == std::endian::big) {
        return __builtin_bswap64(characters);
    }
    return characters;
}

// The word of characters without its first `count` (0..7); the freed end holds zero bytes.
std::uint64_t DropCharacters(std::uint64_t characters, int count) {
    if constexpr (std::endian::native == std::endian::big) {
        return characters << (8 * count);
    }
    return characters >> (8 * count);
}

void PutWord(char* at, std::uint64_t characters) {
    std::memcpy(at, &characters, 8);
}

// Trailing zero digits of EightDigitBytes' eight.
int TrailingZeroDigits(std::uint64_t digitBytes) {
    return digitBytes == 0 ? 8 : std::countl_zero(digitBytes) / 8;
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
    const int decimalEstimate = DecimalEstimate(exponent2);
    // The exact floor(log10 |value|) without a second try: the binade's threshold says
    // whether the value has reached the next power of ten.
    const int reached =
        mantissa >= NextPowerThresholds[static_cast<std::size_t>(biasedExponent - LowestExponent)];
    // No double of this range below a power of ten lies within half a unit of the 17th digit
    // of it, so the rounding never carries into an 18th digit.
    const int p = 16 - decimalEstimate - reached;
    const std::uint64_t digits = ScaledRounded(mantissa, exponent2, p);
    // 10^16 <= digits < 10^17 now; the first digit's power of ten:
    const int decimalExponent = 16 - p;

    // The 17 digits as a first character and two words. Every text is put together from them
    // with stores only: reading back bytes just stored would stall on the store.
    const char first = static_cast<char>('0' + digits / Pow10_16);
    const std::uint64_t middleDigits =
        EightDigitBytes(static_cast<std::uint32_t>(digits / Pow10_8 % Pow10_8));
    const std::uint64_t lastDigits = EightDigitBytes(static_cast<std::uint32_t>(digits % Pow10_8));
    const std::uint64_t middle = DigitCharacters(middleDigits);
    const std::uint64_t last = DigitCharacters(lastDigits);
    const int zeros = lastDigits != 0 ? TrailingZeroDigits(lastDigits) : 8 + TrailingZeroDigits(middleDigits);
    const int kept = 17 - zeros;

    *at = '-';
    at += value < 0 ? 1 : 0;
    if (decimalExponent < -4) {
        at[0] = first;
        at[1] = '.';
        PutWord(at + 2, middle);
        PutWord(at + 10, last);
        at += kept > 1 ? kept + 1 : 1;
        return PutExponent(at, decimalExponent);
    }
    if (decimalExponent < 0) {
        // "0.", the zeros after the point (four at most), then the digits.
        std::memcpy(at, "0.000000", 8);
        at += 1 - decimalExponent;
        at[0] = first;
        PutWord(at + 1, middle);
        PutWord(at + 9, last);
        return at + kept;
    }
    // The digits before the point in place, the point, then the rest one further on.
    const int whole = decimalExponent + 1;
    at[0] = first;
    PutWord(at + 1, middle);
    PutWord(at + 9, last);
    if (kept <= whole) {
        return at + whole;
    }
    at[whole] = '.';
    if (whole >= 9) {
        PutWord(at + whole + 1, DropCharacters(last, whole - 9));
    } else {
        PutWord(at + whole + 1, DropCharacters(middle, whole - 1));
        PutWord(at + 10, last);
    }
    return at + kept + 1;
}

} // namespace zeltrovan
