/*
 * Checks the number readers by feeding them text and comparing the value, or the error, that comes
 * back. The first tests walk tables of accepted and refused forms, each case traced through
 * Printable so that a failure names its text. Later ones build random texts from fixed seeds and
 * compare ParseFraction with strtod, with scaling done in long double, or with its own answer for
 * a plainer spelling of the same number. The stricter readers for table fields and the command
 * line, and the end-of-line word, have tables of their own.
 */
#include "numtext/NumberText.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <utility>

namespace zeltrovan {
namespace {

using namespace std::string_literals;

// before, then count copies of repeated, then after.
std::string Repeated(std::string_view before, std::size_t count, char repeated, std::string_view after = {}) {
    std::string text(before);
    text.append(count, repeated);
    text.append(after);
    return text;
}

// Spells NUL and tab as escapes, since in a failure message a raw one would be invisible or cut
// the text short. Other bytes go through unchanged.
std::string Printable(std::string_view text) {
    std::string shown;
    for (char c : text) {
        if (c == '\0') {
            shown += "\\0";
        } else if (c == '\t') {
            shown += "\\t";
        } else {
            shown += c;
        }
    }
    // The quotes make leading and trailing spaces visible, which is all that sets "5 " apart from
    // "5".
    return "\"" + shown + "\"";
}

// ---- whole numbers ----

struct TWholeAccepted {
    std::string Text;
    std::int32_t Value;
};

// Spaces may lead, a sign goes with decimal only, and hexadecimal starts with $, x or 0x in either
// case. Hexadecimal is read as a 32-bit pattern, so 0XFFFFFFFF is -1 and $80000000 the smallest
// value, while decimal has to fit the signed range. Leading zeros do not count towards the size:
// $0000000001 has ten digits and is 1.
TEST(ParseWholeNumber, AcceptsDecimalAndHexadecimalForms) {
    const TWholeAccepted cases[] = {
        {"0", 0},
        {"00", 0},
        {"5", 5},
        {"   5", 5},
        {"+5", 5},
        {"-5", -5},
        {"-0", 0},
        {"000000000012", 12},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"$FF", 255},
        {"$ff", 255},
        // The first letters of both cases are digits too.
        {"$aA", 170},
        {"xff", 255},
        {"XfF", 255},
        {"0x10", 16},
        {"0X10", 16},
        {"  $10", 16},
        {"0x7FFFFFFF", 2147483647},
        {"$80000000", std::numeric_limits<std::int32_t>::min()},
        {"0XFFFFFFFF", -1},
        {"$FFFFFFFE", -2},
        {"$0000000001", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Printable(c.Text));
        const auto parsed = ParseWholeNumber(c.Text);
        // An ASSERT ends the whole test at the first refused case, so the cases after it go
        // unchecked until that one passes.
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed.Value, c.Value);
    }
}

struct TRejected {
    // A std::string rather than a C string, so that a case such as "5\0"s keeps its NUL and its
    // length of two.
    std::string Text;
    TParseError Error;
};

// The error tells how far the text got: nothing but spaces is Empty, a sign or prefix with nothing
// after it is NoDigits, and a character that does not fit is WrongCharacter. Spaces may lead but
// not trail, and a sign before a hexadecimal prefix is refused. The range cases sit one past each
// end: 2147483648, -2147483649 and $100000000, which is 2^32.
TEST(ParseWholeNumber, RejectsMalformedAndOutOfRangeForms) {
    const TRejected cases[] = {
        {"", TParseError::Empty},
        {"   ", TParseError::Empty},
        {"+", TParseError::NoDigits},
        {"-", TParseError::NoDigits},
        {"$", TParseError::NoDigits},
        {"x", TParseError::NoDigits},
        {"0x", TParseError::NoDigits},
        {"  0X", TParseError::NoDigits},
        {"- 5", TParseError::WrongCharacter},
        {"+ 5", TParseError::WrongCharacter},
        {"5 ", TParseError::WrongCharacter},
        {"\t5", TParseError::WrongCharacter},
        {"5\0"s, TParseError::WrongCharacter},
        {"1.0", TParseError::WrongCharacter},
        {"1e3", TParseError::WrongCharacter},
        {"EOL", TParseError::WrongCharacter},
        {"-$5", TParseError::WrongCharacter},
        {"+0x5", TParseError::WrongCharacter},
        {"$-5", TParseError::WrongCharacter},
        {"$G", TParseError::WrongCharacter},
        {"0x 5", TParseError::WrongCharacter},
        {"$$5", TParseError::WrongCharacter},
        {"2147483648", TParseError::OutOfRange},
        {"-2147483649", TParseError::OutOfRange},
        {"99999999999999999999999", TParseError::OutOfRange},
        {"$100000000", TParseError::OutOfRange},
        {"0xFFFFFFFFF", TParseError::OutOfRange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Printable(c.Text));
        const auto parsed = ParseWholeNumber(c.Text);
        EXPECT_FALSE(parsed);
        EXPECT_EQ(parsed.Error, c.Error);
        // A refused text leaves 0 behind, not the part read before the error: "5 " gives 0, not 5.
        EXPECT_EQ(parsed.Value, 0);
    }
}

// ---- fractions ----

struct TFractionAccepted {
    std::string Text;
    char Separator;
    double Value;
};

// Here a lone point reads as 0, an exponent without digits is ignored, and a NUL ends the text, so
// "1\0garbage" is 1. 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the
// even one below. The smallest double is about 4.94e-324, so 3e-324, above half of it, rounds up
// to it and 2e-324 rounds down to 0. In the long cases the digits alone leave the range of double
// but the exponent brings them back: 1 with 300 zeros times 1e-300 is 1.
TEST(ParseFraction, AcceptsEveryOptionalPieceOfTheSyntax) {
    const double denormMin = std::numeric_limits<double>::denorm_min();
    const TFractionAccepted cases[] = {
        {"0.5", '.', 0.5},
        {"     0.5", '.', 0.5},
        {"  12.5  ", '.', 12.5},
        {"12,5", ',', 12.5},
        {"+1", '.', 1},
        {"-1", '.', -1},
        {"1.", '.', 1},
        {".5", '.', 0.5},
        {"-.5", '.', -0.5},
        {".", '.', 0},
        {"+.", '.', 0},
        {"1E", '.', 1},
        {"1e+", '.', 1},
        {"1e-", '.', 1},
        {"1E2", '.', 100},
        {"1e-2", '.', 0.01},
        {"2.5E+3", '.', 2500},
        {"-2.5e3  ", '.', -2500},
        {".E5", '.', 0},
        {"0E4999", '.', 0},
        {"1E-4999", '.', 0},
        {"1E0308", '.', 1e308},
        {"0000000000000000000000000001", '.', 1},
        {"0.000000000000000000000000000000000001", '.', 1e-36},
        {"1\0"s + "garbage", '.', 1},
        {"12.5\0"s + "\0"s, '.', 12.5},
        {"1e22", '.', 1e22},
        {"123456789012345678", '.', 123456789012345678.0},
        {"9007199254740993", '.', 9007199254740992.0},
        {"1.7976931348623157e308", '.', std::numeric_limits<double>::max()},
        {"1.7976931348623158e308", '.', std::numeric_limits<double>::max()},
        {"2.2250738585072014e-308", '.', std::numeric_limits<double>::min()},
        {"4.9406564584124654e-324", '.', denormMin},
        {"3e-324", '.', denormMin},
        {"2e-324", '.', 0},
        {"1e-400", '.', 0},
        {"-1e-400", '.', -0.0},
        {Repeated("1", 300, '0'), '.', 1e300},
        {Repeated("1", 300, '0', ".5e-300"), '.', 1},
        {Repeated("0.", 300, '0', "1"), '.', 1e-301},
        {Repeated("0.", 400, '0', "1"), '.', 0},
        {Repeated("0.", 100000, '0', "1"), '.', 0},
    };
    for (const auto& c : cases) {
        // Some texts run to 100000 characters, so the trace shows the first 40.
        SCOPED_TRACE(Printable(c.Text.size() > 40 ? c.Text.substr(0, 40) + "..." : c.Text));
        const auto parsed = ParseFraction(c.Text, c.Separator);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed.Value, c.Value);
        // -0.0 == 0.0 holds, so the comparison above cannot see a lost sign. This one makes
        // "-1e-400" come out as -0.0.
        EXPECT_EQ(std::signbit(parsed.Value), std::signbit(c.Value));
    }
}

// Two limits apply to the exponent. A magnitude of 5000 or more is refused as WrongCharacter, even
// for a zero as in 0E50000 or a tiny number as in 1E-5000. Below that the value decides, so 1E500
// is OutOfRange while 1E-4999 in the table above is 0. The largest double ends where rounding
// would pass it: 1.7976931348623158e308 still rounds down to it, and one more in the last digit is
// OutOfRange.
TEST(ParseFraction, RejectsMalformedAndTooLargeForms) {
    const TRejected cases[] = {
        {"", TParseError::Empty},
        {"    ", TParseError::Empty},
        {"\0"s, TParseError::Empty},
        {"  \0"s + "5", TParseError::Empty},
        {"+", TParseError::NoDigits},
        {"-", TParseError::NoDigits},
        {"E5", TParseError::NoDigits},
        {"+E5", TParseError::NoDigits},
        {"e", TParseError::NoDigits},
        {"- 5", TParseError::WrongCharacter},
        {"\t5", TParseError::WrongCharacter},
        {"5\t", TParseError::WrongCharacter},
        {"1,5", TParseError::WrongCharacter},
        {"1.5.", TParseError::WrongCharacter},
        {"1..5", TParseError::WrongCharacter},
        {"1 5", TParseError::WrongCharacter},
        {"++1", TParseError::WrongCharacter},
        {"1E+-5", TParseError::WrongCharacter},
        {"1e5.0", TParseError::WrongCharacter},
        {"1E 5", TParseError::WrongCharacter},
        {"0x10", TParseError::WrongCharacter},
        {"inf", TParseError::WrongCharacter},
        {"nan", TParseError::WrongCharacter},
        {"1D5", TParseError::WrongCharacter},
        {"1E5000", TParseError::WrongCharacter},
        {"0E50000", TParseError::WrongCharacter},
        {"1E-5000", TParseError::WrongCharacter},
        {"1E500", TParseError::OutOfRange},
        {"1E0500", TParseError::OutOfRange},
        {"1e400", TParseError::OutOfRange},
        {"-1e400", TParseError::OutOfRange},
        {"1.7976931348623159e308", TParseError::OutOfRange},
        {Repeated("1", 400, '0'), TParseError::OutOfRange},
        {Repeated("1", 100000, '0'), TParseError::OutOfRange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Printable(c.Text.size() > 40 ? c.Text.substr(0, 40) + "..." : c.Text));
        const auto parsed = ParseFraction(c.Text, '.');
        EXPECT_FALSE(parsed);
        EXPECT_EQ(parsed.Error, c.Error);
    }
}

// The two separators are never both understood: with a comma passed in, a point is refused, and
// the other way round.
TEST(ParseFraction, ReadsOnlyTheSeparatorPassedIn) {
    EXPECT_FALSE(ParseFraction("1.5", ','));
    EXPECT_FALSE(ParseFraction("1,5", '.'));
    ASSERT_TRUE(ParseFraction("1,5", ','));
    EXPECT_EQ(ParseFraction("1,5", ',').Value, 1.5);
}

// A table's field takes what the window's field takes, but neither a NUL byte anywhere nor an
// exponent without its digits.
TEST(ParseFieldFraction, RefusesNulBytesAndBareExponents) {
    using namespace std::string_literals;
    // Error and Value are both listed because accepted and refused texts share the table; a
    // refused one has to give 0. Spaces after a bare exponent leave it NoDigits, as in "1.E-  ",
    // but a digit after the space makes "1e 5" a WrongCharacter.
    const struct {
        std::string Text;
        char Separator;
        TParseError Error;
        double Value;
    } cases[] = {
        {" -1.5e+2 ", '.', TParseError::None, -150},
        {"2,5E1", ',', TParseError::None, 25},
        {",", ',', TParseError::None, 0},
        {"1.0\0xyz"s, '.', TParseError::WrongCharacter, 0},
        {"1.0\0"s, '.', TParseError::WrongCharacter, 0},
        {"\0"s, '.', TParseError::WrongCharacter, 0},
        {"1e", '.', TParseError::NoDigits, 0},
        {"1.E-  ", '.', TParseError::NoDigits, 0},
        {"1e+", '.', TParseError::NoDigits, 0},
        {"e", '.', TParseError::NoDigits, 0},
        {"1e 5", '.', TParseError::WrongCharacter, 0},
        {"  ", '.', TParseError::Empty, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Printable(c.Text));
        const auto parsed = ParseFieldFraction(c.Text, c.Separator);
        EXPECT_EQ(parsed.Error, c.Error);
        EXPECT_EQ(parsed.Value, c.Value);
    }
}

// The texts cover overflow, underflow, both sides of the largest double and plain numbers. A
// parser that let a conversion overflow and then tested for infinity would return the right error
// and still fail here, by leaving the overflow flag set.
TEST(ParseFraction, RaisesNoFloatFaultFlagOnAnyOutcome) {
    const std::string texts[] = {
        "1e400",
        "1.7976931348623159e308",
        "1.7976931348623158e308",
        "1e-400",
        "4.9e-324",
        Repeated("1", 5000, '9'),
        "0.5",
        "-0",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(Printable(text.substr(0, 30)));
        // The flags are sticky: without clearing them for each text, one raised earlier would be
        // blamed on this one.
        std::feclearexcept(FE_ALL_EXCEPT);
        (void)ParseFraction(text, '.');
        // Underflow and inexact are left out of the mask, as tiny or rounded results may raise
        // them.
        EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID), 0);
    }
}

// Extended precision with one rounding to double may land one place from the correctly
// rounded value only at near-halfway inputs; strtod gives the correctly rounded reference.
TEST(ParseFraction, StaysWithinOneUnitInTheLastPlaceOfCorrectRounding) {
    // The seed is fixed, so a failing text comes up again on the next run with the same library.
    std::mt19937_64 random(20261222);
    std::uniform_int_distribution<int> digitCount(1, 24);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> exponent(-330, 300);
    int exact = 0;
    constexpr int samples = 20000;
    for (int n = 0; n < samples; ++n) {
        std::string text;
        const int digits = digitCount(random);
        // The point may fall before any digit or after the last. In the latter case i never
        // reaches it, and the text has no point at all.
        const int point = std::uniform_int_distribution<int>(0, digits)(random);
        for (int i = 0; i < digits; ++i) {
            if (i == point) {
                text += '.';
            }
            text += static_cast<char>('0' + digit(random));
        }
        text += 'e';
        text += std::to_string(exponent(random));
        // strtod reads the point according to the locale, so this reference needs one whose
        // separator is a point.
        const double reference = std::strtod(text.c_str(), nullptr);
        const auto parsed = ParseFraction(text, '.');
        SCOPED_TRACE(text);
        // Up to 24 digits before an exponent of up to 300 can pass the largest double. strtod then
        // gives infinity, where the parser has to report OutOfRange.
        if (std::isinf(reference)) {
            EXPECT_EQ(parsed.Error, TParseError::OutOfRange);
            continue;
        }
        ASSERT_TRUE(parsed);
        if (parsed.Value == reference) {
            ++exact;
            continue;
        }
        // The neighbours on both sides are allowed, towards zero and away from it. Aiming at twice
        // the reference makes the second step go outwards for either sign. At a reference of 0
        // both give 0, so there is no leeway.
        EXPECT_TRUE(parsed.Value == std::nextafter(reference, 0.0) ||
                    parsed.Value == std::nextafter(reference, 2 * reference));
    }
    // More than 19800 of the 20000 have to match exactly. Samples that overflow are not counted as
    // exact, so the one percent left over has to hold them as well as the near misses.
    EXPECT_GT(exact, samples * 99 / 100);
}

// Short forms may take a quicker road; they must give the very double that scaling in
// extended precision and rounding once gives.
TEST(ParseFraction, ShortFormsRoundAsExtendedScalingDoes) {
    std::mt19937_64 random(53);
    for (int n = 0; n < 200000; ++n) {
        // The remainder is taken before the shift, so the number has at most 19 digits, and the
        // random shift spreads it over all lengths. Being below 2^64, it is exact in a long double
        // with a 64-bit significand.
        const std::uint64_t mantissa = random() % 10'000'000'000'000'000'000ull >> (random() % 64);
        const int fractionDigits = static_cast<int>(random() % 7);
        const int exponent = static_cast<int>(random() % 24);
        long double scale = 1;
        // An exponent of 0 stands for the form with a point, where the scale divides; otherwise it
        // multiplies, by at most 10^23. That is 5^23 times a power of two, and 5^23 needs 54 bits,
        // so the scale too is exact in the extended type.
        for (int i = 0; i < (exponent == 0 ? fractionDigits : exponent); ++i) {
            scale *= 10;
        }
        // Both operations are exact or rounded once in long double, as the parser's own are.
        const auto extended = static_cast<long double>(mantissa);
        const double expected = static_cast<double>(exponent == 0 ? extended / scale : extended * scale);
        char digits[32];
        // Padding to one digit more than the fraction leaves a digit before the point. With
        // mantissa 7 and three fraction digits this writes 0007, count is 4, whole is 1 and the
        // text becomes 0.007.
        const int count = std::snprintf(digits, sizeof digits, "%0*llu", fractionDigits + 1,
                                        static_cast<unsigned long long>(mantissa));
        char text[64];
        if (exponent == 0) {
            const int whole = count - fractionDigits;
            std::snprintf(text, sizeof text, "%.*s.%s", whole, digits, digits + whole);
        } else {
            // In this form the fraction digits only add leading zeros: the same mantissa with
            // exponent 12 gives 0007e12.
            std::snprintf(text, sizeof text, "%se%d", digits, exponent);
        }
        SCOPED_TRACE(text);
        const auto parsed = ParseFraction(text, '.');
        ASSERT_TRUE(parsed);
        ASSERT_EQ(parsed.Value, expected);
    }
}

// A field short enough to hold no more than 19 digits is read without counting significant
// digits; leading zeros and trailing spaces that make it longer send the same number through
// the counting path. Both must give the same double, also where digits past the 19th are
// dropped and where the kept places start only after many leading zeros.
TEST(ParseFraction, LeadingZerosAndPaddingNeverChangeTheValue) {
    std::mt19937_64 random(19);
    for (int n = 0; n < 3000; ++n) {
        const int digitCount = 1 + static_cast<int>(random() % 24);
        std::string digits;
        for (int i = 0; i < digitCount; ++i) {
            // The first digit is never 0, so the leading zeros in a text are just the ones added
            // below, apart from any the point puts in front.
            digits += static_cast<char>('0' + (i == 0 ? 1 + random() % 9 : random() % 10));
        }
        const auto point = static_cast<std::size_t>(random() % (digits.size() + 1));
        const std::string number = digits.substr(0, point) + "." + digits.substr(point);
        const std::string exponent =
            random() % 2 == 0 ? "" : "e" + std::to_string(static_cast<int>(random() % 40) - 20);
        // The unpadded text is the reference. This test only shows that the spellings agree;
        // whether the value is right is left to the tests above.
        const auto plain = ParseFraction(number + exponent, '.');
        ASSERT_TRUE(plain) << number + exponent;
        // The counts around 19 take even a short number from one path to the other.
        for (std::size_t zeros : {0, 1, 2, 17, 18, 19, 20, 30}) {
            for (std::size_t spaces : {0, 1, 12, 25}) {
                // The inner call's string is a temporary that the outer one sees through a view.
                // It lives to the end of this statement, and the outer call has copied it by then.
                // With one space, two zeros, 1.5 and e3 the text is " 001.5e3 ".
                const std::string text = Repeated("", spaces, ' ', Repeated("", zeros, '0', number)) +
                                         exponent + Repeated("", spaces, ' ');
                SCOPED_TRACE(Printable(text));
                const auto parsed = ParseFraction(text, '.');
                ASSERT_TRUE(parsed);
                ASSERT_EQ(parsed.Value, plain.Value);
            }
        }
    }
}

// ---- command-line numbers ----

TEST(ParseDecimalDigits, TakesDigitsOnlyUpToTheLargest64BitNumber) {
    // The last one is 2^64 - 1. One more would wrap to 0 in 64 bits, and the twenty nines below
    // have just as many digits as the largest number, so counting digits cannot replace a check
    // for overflow.
    const std::pair<const char*, std::uint64_t> accepted[] = {
        {"0", 0}, {"007", 7}, {"4096", 4096}, {"18446744073709551615", 18446744073709551615u}};
    for (const auto& [text, value] : accepted) {
        const TParsed<std::uint64_t> parsed = ParseDecimalDigits(text);
        EXPECT_TRUE(parsed) << text;
        EXPECT_EQ(parsed.Value, value) << text;
    }
    const std::pair<std::string, TParseError> refused[] = {
        {"", TParseError::Empty},
        {"18446744073709551616", TParseError::OutOfRange},
        {"99999999999999999999", TParseError::OutOfRange},
        {"+1", TParseError::WrongCharacter},
        {"-0", TParseError::WrongCharacter},
        {" 1", TParseError::WrongCharacter},
        {"1 ", TParseError::WrongCharacter},
        {"0x10", TParseError::WrongCharacter},
        {"$10", TParseError::WrongCharacter},
        {"1\0"s, TParseError::WrongCharacter},
    };
    for (const auto& [text, error] : refused) {
        EXPECT_EQ(ParseDecimalDigits(text).Error, error) << Printable(text);
    }
}

// Stricter than ParseFraction at the edges: no spaces, no plus sign in front, no NUL, and a lone
// point or a bare exponent is NoDigits, where ParseFraction reads "." as 0 and "1e" as 1. Whatever
// is accepted has to give the same double as ParseFraction, so a number means the same on the
// command line as in a field.
TEST(ParsePlainDecimal, TakesTheBareFormAndReadsItAsTheFieldsAre) {
    for (const char* text : {"1", "0.5", ".5", "5.", "-2.25", "1e3", "1E+3", "2.5e-3", "1.e2", "4.9e-324"}) {
        const TParsed<double> parsed = ParsePlainDecimal(text);
        EXPECT_TRUE(parsed) << text;
        EXPECT_EQ(parsed.Value, ParseFraction(text, '.').Value) << text;
        // Exact equality is asked of these few texts only; the random test above allows one place
        // of difference.
        EXPECT_EQ(parsed.Value, std::strtod(text, nullptr)) << text;
    }
    const std::pair<std::string, TParseError> refused[] = {
        {"", TParseError::Empty},
        {".", TParseError::NoDigits},
        {"-", TParseError::NoDigits},
        {"1e", TParseError::NoDigits},
        {"1e+", TParseError::NoDigits},
        {"+1", TParseError::WrongCharacter},
        {" 1", TParseError::WrongCharacter},
        {"1 ", TParseError::WrongCharacter},
        {"1,5", TParseError::WrongCharacter},
        {"0x1p3", TParseError::WrongCharacter},
        {"inf", TParseError::WrongCharacter},
        {"nan", TParseError::WrongCharacter},
        {"1ex", TParseError::WrongCharacter},
        {"1\0"s, TParseError::WrongCharacter},
        {"1e400", TParseError::OutOfRange},
    };
    for (const auto& [text, error] : refused) {
        EXPECT_EQ(ParsePlainDecimal(text).Error, error) << Printable(text);
    }
}

// ---- EOL ----

TEST(IsEndOfLineWord, IsTheWordInAnyCaseAndNothingElse) {
    for (const char* text : {"EOL", "eol", "Eol", "eOl", "eoL"}) {
        EXPECT_TRUE(IsEndOfLineWord(text)) << text;
    }
    // The near misses are a letter short or long, a space or line break at an end, and a digit 0
    // in place of the O.
    for (const char* text : {"", "EO", "EOLL", " EOL", "EOL ", "E0L", "EOL\n", "1"}) {
        EXPECT_FALSE(IsEndOfLineWord(text)) << text;
    }
    // The s suffix keeps the NUL as a fourth character. A plain literal would lose it in the
    // conversion and pass as the word itself.
    EXPECT_FALSE(IsEndOfLineWord("EOL\0"s));
}

} // namespace
} // namespace zeltrovan
