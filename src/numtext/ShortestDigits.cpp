#include "numtext/ShortestDigits.h"

#include "numtext/ExponentDigits.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace zeltrovan {

namespace {

// The decimal exponent of "%.17g" at which the plain layout gives way to an exponent.
constexpr int PlainBelowExponent = 17;
constexpr int PlainFromExponent = -4;

} // namespace

char* PutShortestDigits(char* at, double value) noexcept {
    if (!std::isfinite(value)) {
        return std::to_chars(at, at + ShortestDigitsMaxLength, value).ptr;
    }
    // The shortest digits come from the scientific form, "d.ddde+XX"; they are then laid out
    // again, since the shortest choice between plain and scientific is not "%.17g"'s.
    char scientific[32];
    const char* const end =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
    const char* p = scientific;
    if (*p == '-') {
        *at++ = '-';
        ++p;
    }
    char digits[20];
    int count = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            digits[count++] = *p;
        }
    }
    // p stands on the 'e'. std::from_chars takes a minus but no plus, so a '+' is stepped over.
    int exponent = 0;
    (void)std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);

    if (exponent < PlainFromExponent || exponent >= PlainBelowExponent) {
        *at++ = digits[0];
        if (count > 1) {
            *at++ = '.';
            std::memcpy(at, digits + 1, static_cast<std::size_t>(count - 1));
            at += count - 1;
        }
        return PutExponent(at, exponent);
    }
    if (exponent < 0) {
        // For 0.00123 the exponent is -3, so four bytes, "0.00", are kept and "123" follows. Spare
        // zeros are overwritten or lie past the returned end.
        std::memcpy(at, "0.000", 5);
        at += 1 - exponent;
        std::memcpy(at, digits, static_cast<std::size_t>(count));
        return at + count;
    }
    const int whole = exponent + 1;
    // 1500 has digits "15" and whole 4, so two zeros are appended.
    if (count <= whole) {
        std::memcpy(at, digits, static_cast<std::size_t>(count));
        std::memset(at + count, '0', static_cast<std::size_t>(whole - count));
        return at + whole;
    }
    std::memcpy(at, digits, static_cast<std::size_t>(whole));
    at[whole] = '.';
    std::memcpy(at + whole + 1, digits + whole, static_cast<std::size_t>(count - whole));
    return at + count + 1;
}

} // namespace zeltrovan
