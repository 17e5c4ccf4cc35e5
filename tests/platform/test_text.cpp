// Numbers and text: rounding, Delphi-style formatting, parsing, fixed byte fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/text/SysUtils.h"

namespace {

// Every formatting test runs with '.' and ',' unless it sets other separators.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDecimalSeparator('.');
    SetThousandSeparator(",");
  }
  void TearDown() override { SetUp(); }
};

TEST(Round, HalvesGoToTheEvenNeighbour) {
  const struct { double v; Int64 r; } cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-63.5, -64}, {312.5, 312}, {1570.5, 1570},
      {0.49, 0}, {-1.51, -2}};
  for (const auto& c : cases) EXPECT_EQ(Round(c.v), c.r) << c.v;
  EXPECT_EQ(Trunc(-2.9), -2);
  EXPECT_EQ(Trunc(2.9), 2);
}

struct FloatCase {
  double v;
  TFloatFormat f;
  int precision, digits;
  const char* text;
};

TEST_F(TextTest, FloatToStrFTable) {
  const FloatCase cases[] = {
      // The instrument's calibrated read-outs: fixed, (precision, decimals).
      {2040.0, ffFixed, 5, 1, "2040.0"},
      {-123.4, ffFixed, 6, 3, "-123.400"},  // decimals are padded with zeros
      {5.0, ffFixed, 5, 1, "5.0"},
      // 0.125 is exact in binary: a true half, rounded away from zero (not to even).
      {0.125, ffFixed, 15, 2, "0.13"},
      // 2.675 is stored as 2.67499999999999982..., below the half.
      {2.675, ffFixed, 15, 2, "2.67"},
      // Precision caps the significant digits first: 123.456 -> 123.5, then two decimals.
      {123.456, ffFixed, 4, 2, "123.50"},
      // Seven integer digits exceed precision 4: the general format's scientific form
      // (no '+'), four significant digits, Digits (2) as the minimum exponent width.
      {1234567.0, ffFixed, 4, 2, "1.235E06"},
      {0.5, ffFixed, 15, 0, "1"},         // no separator without decimals; half away from zero
      {-0.001, ffFixed, 15, 2, "0.00"},   // rounds to zero: no minus sign
      {0.006, ffFixed, 15, 2, "0.01"},    // rounding reaches the first decimal place
      {99.96, ffFixed, 15, 1, "100.0"},   // carry into a new integer digit
      // Number format: fixed with thousands separators.
      {1234567.891, ffNumber, 15, 2, "1,234,567.89"},
      {-999.5, ffNumber, 15, 0, "-1,000"},
      {999.0, ffNumber, 15, 1, "999.0"},
      // Exponent: Precision digits in all, signed exponent of at least Digits digits.
      {1.5, ffExponent, 4, 2, "1.500E+00"},
      {-0.000123456, ffExponent, 3, 0, "-1.23E-4"},
      {0.0, ffExponent, 4, 2, "0.000E+00"},
      {98765.0, ffExponent, 2, 3, "9.9E+004"},
      // General: fixed while the integer part fits the precision and the value is at
      // least 0.00001, trailing zeros removed; otherwise "dE[-]n" without a plus sign.
      {123456.0, ffGeneral, 15, 0, "123456"},
      {1e15, ffGeneral, 15, 0, "1E15"},        // 16 integer digits > 15
      {0.00001, ffGeneral, 15, 0, "0.00001"},  // the lower bound is still fixed
      {0.0000099, ffGeneral, 15, 0, "9.9E-6"},
      {1.0 / 3.0, ffGeneral, 4, 0, "0.3333"},
      {100.0, ffGeneral, 2, 0, "1E2"},          // three integer digits > precision 2
      {12.5, ffGeneral, 15, 3, "12.5"},         // Digits only matters in scientific form
      {1e-10, ffGeneral, 15, 4, "1E-0010"},     // at least four exponent digits
      {-2.5, ffGeneral, 15, 0, "-2.5"},
      {0.0, ffGeneral, 15, 0, "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStrF(c.v, c.f, c.precision, c.digits), c.text)
        << c.v << " format " << c.f << " (" << c.precision << ", " << c.digits << ")";
}

// As a spreadsheet shows a value: its 15 significant digits first, then the rounding.
// A result that stands for a decimal tie rounds away from zero from either side of it;
// anything else rounds as FloatToStrF does.
TEST_F(TextTest, FloatToStrFAsShownRoundsDecimalTiesAwayFromZero) {
  const FloatCase cases[] = {
      {2.675, ffFixed, 5, 2, "2.68"},           // 2.67499999999999982...
      {201.0 / 200, ffFixed, 5, 2, "1.01"},     // 1.00499999999999989...
      {291.0 / 200, ffFixed, 5, 2, "1.46"},     // 1.45500000000000007...
      {-107.0 / 200, ffFixed, 5, 2, "-0.54"},   // -0.53500000000000003...
      {-0.5349999999999999, ffFixed, 5, 2, "-0.54"},
      {0.06499999999999995, ffFixed, 5, 2, "0.06"},  // 0.0649999999999999
      {0.065, ffFixed, 5, 2, "0.07"},
      {1234.565, ffFixed, 5, 2, "1234.60"},     // five significant digits first
      {99.995, ffFixed, 5, 2, "100.00"},        // carry into a new integer digit
      {9.9999999999999995, ffFixed, 5, 2, "10.00"},
      {0.0, ffFixed, 5, 2, "0.00"},
      {-0.004, ffFixed, 5, 2, "0.00"},
      {2.675, ffGeneral, 3, 0, "2.68"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStrF_As_Shown(c.v, c.f, c.precision, c.digits), c.text)
        << c.v << " format " << c.f << " (" << c.precision << ", " << c.digits << ")";
  EXPECT_EQ(FloatToStrF(2.675, ffFixed, 5, 2), "2.67");  // the exact binary value: below the tie
}

TEST_F(TextTest, FloatToStrAndSpecialValues) {
  EXPECT_EQ(FloatToStr(0.1), "0.1");  // 15 significant digits hide the binary tail
  EXPECT_EQ(FloatToStr(1234.5678), "1234.5678");
  EXPECT_EQ(FloatToStr(std::nan("")), "NAN");
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(FloatToStrF(-std::numeric_limits<double>::infinity(), ffFixed, 5, 1), "-INF");
}

TEST_F(TextTest, LocaleSeparatorsAreUsed) {
  SetDecimalSeparator(',');
  SetThousandSeparator(".");
  EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 2), "1.234,50");
  EXPECT_EQ(FloatToStrF(-123.4, ffFixed, 6, 3), "-123,400");
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1.234,50");
}

TEST_F(TextTest, FormatFloatTable) {
  // The documented example table: each format applied to 1234, -1234, 0.5 and 0.
  const struct { const char* format; const char* out[4]; } table[] = {
      {"", {"1234", "-1234", "0.5", "0"}},
      {"0", {"1234", "-1234", "1", "0"}},  // no decimals: 0.5 rounds up to 1
      {"0.00", {"1234.00", "-1234.00", "0.50", "0.00"}},
      {"#.##", {"1234", "-1234", ".5", ""}},  // '#' writes nothing where no digit is
      {"#,##0.00", {"1,234.00", "-1,234.00", "0.50", "0.00"}},
      {"#,##0.00;(#,##0.00)", {"1,234.00", "(1,234.00)", "0.50", "0.00"}},
      {"#,##0.00;;Zero", {"1,234.00", "-1,234.00", "0.50", "Zero"}},
      {"0.000E+00", {"1.234E+03", "-1.234E+03", "5.000E-01", "0.000E+00"}},
      {"#.###E-0", {"1.234E3", "-1.234E3", "5E-1", "0E0"}},
  };
  const double values[4] = {1234, -1234, 0.5, 0};
  for (const auto& row : table)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(FormatFloat(row.format, values[i]), row.out[i]) << row.format << " " << values[i];
}

TEST_F(TextTest, FormatFloatDetails) {
  const struct { const char* format; double v; const char* out; } cases[] = {
      {"0.0 'mm/s'", 12.34, "12.3 mm/s"},     // quoted text is copied, not interpreted
      {"0;\"neg;\"0", -5, "neg;5"},           // a ';' inside quotes does not split sections
      {"000", 7, "007"},                      // leading '0's force digits
      {"#", 123456, "123456"},                // extra digits go before the first placeholder
      {"0.00", -0.001, "0.00"},               // rounds to zero: written without the sign
      {"#,##0.00;;Zero", 0.001, "Zero"},      // rounds to zero: the zero section
      {"0.0", 1e20, "1E20"},                  // more than 18 integer digits: general format
      {"00.00E+00", 1234, "12.34E+02"},       // two integer placeholders keep two digits
      {"0.0#", 1.5, "1.5"},                   // optional second decimal stays empty
      {"0.0#", 1.256, "1.26"},
      {"#,##0", 1234567, "1,234,567"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.format, c.v), c.out) << c.format << " " << c.v;
}

TEST_F(TextTest, ParsingAcceptsLocaleSeparatorAndPoint) {
  const struct { const char* text; char sep; bool ok; double v; } cases[] = {
      {"1.5", '.', true, 1.5},      {" -2.5e3 ", '.', true, -2500}, {".5", '.', true, 0.5},
      {"5.", '.', true, 5},         {"+7", '.', true, 7},           {"1,5", ',', true, 1.5},
      {"1.5", ',', true, 1.5},      {"1,5", '.', false, 0},         {"", '.', false, 0},
      {"abc", '.', false, 0},       {"1.2.3", '.', false, 0},       {"1e", '.', false, 0},
      {"inf", '.', false, 0},       {"nan", '.', false, 0},         {"1e400", '.', false, 0},
      {"12 3", '.', false, 0},      {"-", '.', false, 0},
  };
  for (const auto& c : cases) {
    SetDecimalSeparator(c.sep);
    double v = -99;
    EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.v) << c.text;
    } else {
      EXPECT_EQ(v, -99) << c.text;  // untouched on failure
    }
  }
  EXPECT_EQ(StrToFloatDef("x", 4.5), 4.5);
}

TEST_F(TextTest, IntegerParsing) {
  const struct { const char* text; bool ok; int v; } cases[] = {
      {"42", true, 42},          {" -7 ", true, -7},         {"$FF", true, 255},
      {"0x10", true, 16},        {"-2147483648", true, -2147483647 - 1},
      {"2147483647", true, 2147483647}, {"2147483648", false, 0}, {"12a", false, 0},
      {"", false, 0},            {"$", false, 0},            {"1.0", false, 0},
  };
  for (const auto& c : cases) {
    int v = -99;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.text;
    }
  }
  EXPECT_EQ(StrToIntDef("zz", 3), 3);
}

TEST_F(TextTest, IntegersAndCase) {
  EXPECT_EQ(IntToStr(-12345678901LL), "-12345678901");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");  // an Integer: 32 bits
  EXPECT_EQ(IntToHex(Int64{-1}, 0), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(Cardinal{0xDEADBEEF}, 4), "DEADBEEF");
  EXPECT_EQ(UpperCase("Data\\run1.bdd é"), "DATA\\RUN1.BDD é");  // letters beyond ASCII kept
  EXPECT_EQ(LowerCase("RUN1.BDD"), "run1.bdd");
  EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
}

TEST(FixedField, ReadingStopsAtZeroAndFallsBackToLatin1) {
  const struct { std::vector<unsigned char> bytes; const char* text; } cases[] = {
      {{'A', 'B', 'C', 0, 'X', 'Y'}, "ABC"},           // ends at the first zero byte
      {{'F', 'T', '1', '2'}, "FT12"},                  // no zero: the whole field
      {{'M', 0xC3, 0xBC, 0}, "M\xC3\xBC"},             // valid UTF-8 kept
      {{'M', 0xFC, 'l', 0}, "M\xC3\xBCl"},             // Latin-1 ü converted
      {{'A', 0xC3}, "A\xC3\x83"},                      // cut sequence: Latin-1 Ã
      {{0xED, 0xA0, 0x80}, "\xC3\xAD\xC2\xA0\xC2\x80"}, // a surrogate is not UTF-8
  };
  for (const auto& c : cases)
    EXPECT_EQ(FixedFieldToString(c.bytes.data(), c.bytes.size()), c.text);
  // A 16-byte serial field read through its first 15 bytes.
  unsigned char serial[16];
  std::memset(serial, 'Z', sizeof serial);
  EXPECT_EQ(FixedFieldToString(serial, 15).size(), 15u);
  EXPECT_EQ(FixedFieldToString(nullptr, 4), "");
}

}  // namespace
