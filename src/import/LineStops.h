#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zeltrovan {

// Which bytes end a line. In fixed columns only CR does (a lone LF is part of the line); in
// delimited fields LF does too. Either way one LF directly after a CR belongs to that line
// end, and byte 26 ends the file wherever it stands.
enum class TLineEnds : std::uint8_t { CarriageReturn, AnyBreak };

inline constexpr char CarriageReturn = '\r';
inline constexpr char LineFeed = '\n';
inline constexpr char EndOfFileMark = 26; // Ctrl-Z

namespace detail {

constexpr std::uint64_t EveryByte(unsigned char byte) {
    return 0x0101010101010101ull * byte;
}

// Marks with its high bit every byte of word that is zero; the lowest mark is exact.
constexpr std::uint64_t ZeroBytes(std::uint64_t word) {
    return (word - EveryByte(1)) & ~word & EveryByte(0x80);
}

} // namespace detail

// The first byte in [p, last) that ends a line or the file, or last; eight or sixteen bytes at
// a time.
// The first byte in memory is the lowest of a loaded word, where the zero-byte marks are exact.
// Always inlined: it runs once a line, and a call costs as much as the search on short lines.
template <TLineEnds Ends>
[[gnu::always_inline]] inline const char* FindLineStop(const char* p, const char* last) noexcept {
    static_assert(std::endian::native == std::endian::little);
    using detail::EveryByte;
    using detail::ZeroBytes;
#if defined(__SSE2__)
    // Sixteen bytes at a time where the machine compares them at once.
    while (last - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(CarriageReturn)),
                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8(EndOfFileMark)));
        if constexpr (Ends == TLineEnds::AnyBreak) {
            stops = _mm_or_si128(stops, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(LineFeed)));
        }
        const auto marks = static_cast<unsigned>(_mm_movemask_epi8(stops));
        if (marks != 0) {
            return p + std::countr_zero(marks);
        }
        p += 16;
    }
#endif
    while (last - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        std::uint64_t stops =
            ZeroBytes(word ^ EveryByte(CarriageReturn)) | ZeroBytes(word ^ EveryByte(EndOfFileMark));
        if constexpr (Ends == TLineEnds::AnyBreak) {
            stops |= ZeroBytes(word ^ EveryByte(LineFeed));
        }
        if (stops != 0) {
            return p + std::countr_zero(stops) / 8;
        }
        p += 8;
    }
    while (p != last && *p != CarriageReturn && *p != EndOfFileMark &&
           (Ends == TLineEnds::CarriageReturn || *p != LineFeed)) {
        ++p;
    }
    return p;
}

// The bytes of [p, p + 64) that end a line or the file (CR, LF, byte 26), as the bits of a
// word, the lowest for p: a long stretch of short lines is split a block at a time.
inline std::uint64_t LineStopBits(const char* p) noexcept {
    std::uint64_t bits = 0;
#if defined(__SSE2__)
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(CarriageReturn)),
                                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8(LineFeed))),
                                           _mm_cmpeq_epi8(bytes, _mm_set1_epi8(EndOfFileMark)));
        bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(stops))} << (16 * part);
    }
#else
    for (unsigned i = 0; i < 64; ++i) {
        const char c = p[i];
        bits |= std::uint64_t{c == CarriageReturn || c == LineFeed || c == EndOfFileMark} << i;
    }
#endif
    return bits;
}

// Whether the first line of the bytes [first, last) under CR line ends holds a line feed: a
// file whose lines end in LF alone, read as one line. A line running past last is judged by
// its part before.
inline bool FirstLineHoldsLineFeed(const char* first, const char* last) noexcept {
    const char* const stop = FindLineStop<TLineEnds::CarriageReturn>(first, last);
    return std::memchr(first, LineFeed, static_cast<std::size_t>(stop - first)) != nullptr;
}

} // namespace zeltrovan
