#pragma once

namespace zeltrovan {

// Writes "%g"'s exponent of the shortest and the 17-digit output: 'e', its sign and at least two
// digits, from at; returns the end. |exponent| < 1000.
inline char* PutExponent(char* at, int exponent) noexcept {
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

} // namespace zeltrovan
