// Numbers and text: Delphi-style float formatting, parsing with the locale's
// decimal separator, case and blank helpers, fixed byte fields.
#include "platform/text/SysUtils.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Separators

struct Separators {
  char Decimal = '.';
  String Thousand = ",";
  Separators() {
    const QLocale loc = QLocale::system();
    const QString dp = loc.decimalPoint();
    // The locale's decimal point replaces '.' only when it is a single printable ASCII character
    // (code 33 to 127), so a multi-character or non-ASCII point leaves '.' in place.
    if (dp.size() == 1 && dp.at(0).unicode() < 128 && dp.at(0).unicode() > 32) Decimal = dp.at(0).toLatin1();
    const QString gs = loc.groupSeparator();
    // A group separator is kept as UTF-8 text only when the locale gives one that differs from the
    // decimal point. Otherwise the fallback is ',' or, when the decimal separator is ',', a '.'.
    if (!gs.isEmpty() && gs != dp) Thousand = gs.toStdString();
    else Thousand.assign(1, Decimal == ',' ? '.' : ',');
  }
};

// The function-local static is built on the first call, so the locale is read then. The setters
// below change this one object, and every later formatting and parsing call sees the change.
Separators& Seps() {
  static Separators s;
  return s;
}

// ---------------------------------------------------------------------------
// Decimal digits of a double, rounded as the formats need them.

struct Decimal {
  bool Negative = false;
  std::string Digits;  // significant digits, no trailing zeros; empty for zero
  int Exponent = 0;    // the value is 0.Digits x 10^Exponent
  bool IsZero() const { return Digits.empty(); }
};

// Caps the significant digits in Float_Text's Precision and in FormatFloat's layouts, and sets the
// integer length past which a fixed FormatFloat section falls back to FloatToStr.
constexpr int kMaxPrecision = 18;

// At most Precision significant digits and at most Decimals digits after the point,
// rounded to the nearest, halves away from zero. The digits come from the exact
// binary value: glibc prints 60 correctly rounded significant digits, far more than
// the 18 kept, so the digit that decides the rounding is exact.
// Shown > 0: the digits are first those of the value shown to Shown significant
// digits (the text a spreadsheet shows), rounded from there.
Decimal ToDecimal(double v, int Precision, int Decimals, int Shown = 0) {
  Decimal d;
  const double a = std::fabs(v);
  // Zero returns empty Digits with Negative false, so -0.0 is written without a minus sign.
  if (a == 0.0) return d;
  char buf[96];
  // Exact digits of the binary value (to_chars is exact at any precision, and much
  // faster than printf), or the value to Shown digits, correctly rounded.
  const int Kept_Digits = Shown > 0 ? std::min(Shown, 60) : 60;
  // Scientific notation with Kept_Digits - 1 decimals gives Kept_Digits significant digits, for
  // example "1.234...e+02". One byte of the buffer is held back for the terminator written next.
  const auto r = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, Kept_Digits - 1);
  *r.ptr = '\0';
  std::string digs;
  digs.reserve(61);
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digs += *p;
  // One is added so the value reads 0.digs x 10^e10. For example, 123.4 gives "1.234e+02" and e10
  // = 3.
  int e10 = (*p == 'e') ? std::atoi(p + 1) + 1 : 1;
  // Padding to 61 digits makes digs[n] readable for any n up to 60. It also makes a Shown-digit
  // text read as if it ended in zeros.
  digs.resize(61, '0');
  // n is the number of digits kept: the smaller of Precision and the position of the Decimals-th
  // decimal. For example, 0.0456 with 2 decimals has e10 = -1 and n = 1, so "4" is kept and the
  // next digit, '5', rounds it to "5", giving 0.05.
  const long n = std::min<long>(Precision, static_cast<long>(e10) + Decimals);
  // A negative n means the value is below 10^-(Decimals+1), so it rounds to zero. When n is 0, the
  // carry below can still turn it into a one: 0.006 with 2 decimals becomes "1" with e10 = -1,
  // giving 0.01.
  if (n < 0) return d;
  std::string kept = digs.substr(0, static_cast<std::size_t>(n));
  // Only the next digit decides the rounding. The digits are those of the magnitude, so rounding
  // up moves away from zero for either sign.
  if (digs[static_cast<std::size_t>(n)] >= '5') {
    long i = n - 1;
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
    // The carry ran through all nines. For example, 9.96 kept to 2 digits becomes "00", then "100"
    // with e10 = 2, and after the trailing zeros are trimmed it is 10.
    if (i < 0) {
      kept.insert(kept.begin(), '1');
      ++e10;
    } else {
      ++kept[static_cast<std::size_t>(i)];
    }
  }
  while (!kept.empty() && kept.back() == '0') kept.pop_back();
  // Kept digits are empty only when nothing was kept and nothing rounded up. The result is then
  // zero, without a sign.
  if (kept.empty()) return d;
  d.Negative = std::signbit(v);
  d.Digits = kept;
  d.Exponent = e10;
  return d;
}

// Positions before the first digit or past the last read as '0'. This lets callers write leading
// zeros with negative indexes and padding zeros past the end.
char DigitAt(const Decimal& d, long i) {
  return (i >= 0 && i < static_cast<long>(d.Digits.size())) ? d.Digits[static_cast<std::size_t>(i)] : '0';
}

// Produces '-' for negative exponents and '+' only when plus is set, then zero-pads to minDigits.
// For example, (-5, true, 3) gives "-005".
String ExponentText(int e, bool plus, int minDigits) {
  String s = e < 0 ? "-" : (plus ? "+" : "");
  String n = std::to_string(e < 0 ? -static_cast<long>(e) : e);
  if (static_cast<int>(n.size()) < minDigits) n.insert(0, static_cast<std::size_t>(minDigits - static_cast<int>(n.size())), '0');
  return s + n;
}

// Groups an integer digit string with the thousands separator.
String Grouped(const String& intDigits) {
  String out;
  const std::size_t L = intDigits.size();
  for (std::size_t j = 0; j < L; ++j) {
    out += intDigits[j];
    // right counts the digits still to come. A separator follows every digit that has a positive
    // multiple of three after it, so "1234567" becomes "1,234,567".
    const std::size_t right = L - 1 - j;
    if (right > 0 && right % 3 == 0) out += Seps().Thousand;
  }
  return out;
}

// Expects a nonzero d, since it reads Digits[0]. The exponent is lowered by one to move from the
// 0.ddd form to the d.ddd form. For example, Digits "15" with Exponent -5 gives "1.5E-6".
String GeneralScientific(const Decimal& d, int minExpDigits) {
  String s = d.Negative ? "-" : "";
  s += d.Digits[0];
  if (d.Digits.size() > 1) {
    s += DecimalSeparator();
    s += d.Digits.substr(1);
  }
  return s + "E" + ExponentText(d.Exponent - 1, false, minExpDigits);
}

// Callers pass only non-finite values here, so anything that is neither NaN nor positive is
// negative infinity.
String NonFinite(double v) {
  if (std::isnan(v)) return "NAN";
  return v > 0 ? "INF" : "-INF";
}

// ---------------------------------------------------------------------------
// FormatFloat sections

std::vector<String> SplitSections(const String& f) {
  // The list starts with one empty section, so an empty format yields a single empty section.
  // Quote characters are kept in the section text for Analyse and Emit, and a ';' inside quotes
  // does not split.
  std::vector<String> out(1);
  char quote = 0;
  for (char c : f) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

struct Layout {
  int IntCount = 0;      // digit placeholders before the point
  int MinInt = 0;        // from the leftmost '0' to the point
  int FracCount = 0;     // digit placeholders after the point
  int MinFrac = 0;       // up to the rightmost '0' after the point
  bool Thousands = false;
  bool Scientific = false;
};

Layout Analyse(const String& sec) {
  Layout l;
  int firstZero = -1;
  bool point = false;
  char quote = 0;
  for (std::size_t i = 0; i < sec.size(); ++i) {
    const char c = sec[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '0' || c == '#') {
      if (!point) {
        // firstZero is the index of the leftmost '0' among the integer placeholders.
        if (c == '0' && firstZero < 0) firstZero = l.IntCount;
        ++l.IntCount;
      } else {
        ++l.FracCount;
        // MinFrac ends up at the rightmost '0' after the point. For example, ".0#0#" gives
        // FracCount 4 and MinFrac 3.
        if (c == '0') l.MinFrac = l.FracCount;
      }
    } else if (c == '.') {
      point = true;
    } else if (c == ',') {
      l.Thousands = true;
    } else if ((c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
      l.Scientific = true;
      break;  // what follows the exponent is written as it stands
    }
  }
  // For example, "#,#00.0" has IntCount 4 and firstZero 2, so MinInt is 2.
  l.MinInt = firstZero < 0 ? 0 : l.IntCount - firstZero;
  return l;
}

// Writes one section: Int and Frac are the digits to show, Exp the exponent.
String Emit(const String& sec, const Layout& l, const String& Int, const String& Frac, int Exp, bool minus) {
  String out = minus ? "-" : "";
  const int N = l.IntCount;
  const int L = static_cast<int>(Int.size());
  auto intDigit = [&](int j) {
    out += Int[static_cast<std::size_t>(j)];
    const int right = L - 1 - j;
    if (l.Thousands && right > 0 && right % 3 == 0) out += Seps().Thousand;
  };
  auto allInt = [&]() {
    for (int j = 0; j < L; ++j) intDigit(j);
  };
  int intIndex = 0, fracIndex = 0;
  // With neither integer placeholders nor integer digits, there is nothing left to write before
  // the point or the exponent.
  bool point = false, intDone = (N == 0 && L == 0);
  char quote = 0;
  for (std::size_t i = 0; i < sec.size(); ++i) {
    const char c = sec[i];
    if (quote) {
      if (c == quote) quote = 0;
      else out += c;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '0' || c == '#') {
      if (!point) {
        // placeholder intIndex of N takes the digit aligned from the right; the first
        // one also takes every digit that has no placeholder of its own.
        const int j = intIndex - (N - L);
        // For example, Int "12345" under "##": the first placeholder writes "1234" and the second
        // writes '5'. With Int "7" under "###", the first two placeholders get j < 0 and write
        // nothing. Int was already padded to MinInt, so a required '0' still shows.
        if (intIndex == 0 && L > N) {
          for (int k = 0; k <= L - N; ++k) intDigit(k);
        } else if (j >= 0) {
          intDigit(j);
        }
        ++intIndex;
        if (intIndex == N) intDone = true;
      } else {
        // Placeholders past the trimmed Frac write nothing, so trailing '#' digits vanish.
        if (fracIndex < static_cast<int>(Frac.size())) out += Frac[static_cast<std::size_t>(fracIndex)];
        ++fracIndex;
      }
    } else if (c == '.') {
      if (!point) {
        point = true;
        // A point with no integer placeholders before it still writes the integer digits first.
        if (!intDone) {
          allInt();
          intDone = true;
        }
        // The separator appears only when some fractional digit survived trimming, so "0.##" with
        // 3 gives "3".
        if (!Frac.empty()) out += DecimalSeparator();
      }
    } else if (c == ',') {
      // only switches grouping on
    } else if ((c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
      if (!intDone) {
        allInt();
        intDone = true;
      }
      const bool plus = sec[i + 1] == '+';
      // Skips the 'E' and its sign. The zeros that follow set the minimum number of exponent
      // digits.
      i += 2;
      int zeros = 0;
      while (i < sec.size() && sec[i] == '0') {
        ++zeros;
        ++i;
      }
      // Steps back onto the last exponent character, because the for loop increments i again.
      --i;
      out += c;
      // "0.00E+000" gives three exponent digits. The count is limited to the range 1 to 4.
      out += ExponentText(Exp, plus, std::clamp(zeros, 1, 4));
    } else {
      out += c;
    }
  }
  return out;
}

// Well-formed UTF-8 sequence length at s[i], 0 when not valid.
std::size_t Utf8SeqLen(const unsigned char* s, std::size_t n, std::size_t i) {
  const unsigned char c = s[i];
  // The ranges below reject overlong forms (C0, C1, and E0 or F0 with a low second byte),
  // surrogates (ED with a second byte above 9F) and code points above U+10FFFF (F4 with a second
  // byte above 8F, and F5 or higher).
  if (c < 0x80) return 1;
  std::size_t len;
  unsigned lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) len = 2;
  else if (c == 0xE0) { len = 3; lo = 0xA0; }
  else if (c >= 0xE1 && c <= 0xEC) len = 3;
  else if (c == 0xED) { len = 3; hi = 0x9F; }
  else if (c >= 0xEE && c <= 0xEF) len = 3;
  else if (c == 0xF0) { len = 4; lo = 0x90; }
  else if (c >= 0xF1 && c <= 0xF3) len = 4;
  else if (c == 0xF4) { len = 4; hi = 0x8F; }
  else return 0;
  // A sequence cut off by the end of the string is invalid.
  if (i + len > n) return 0;
  if (s[i + 1] < lo || s[i + 1] > hi) return 0;
  for (std::size_t k = 2; k < len; ++k)
    if (s[i + k] < 0x80 || s[i + k] > 0xBF) return 0;
  return len;
}

}  // namespace

// ---------------------------------------------------------------------------

char DecimalSeparator() { return Seps().Decimal; }
void SetDecimalSeparator(char c) { Seps().Decimal = c; }
String ThousandSeparator() { return Seps().Thousand; }
void SetThousandSeparator(const String& s) { Seps().Thousand = s; }

namespace {

// Shown is passed to every ToDecimal call through the lambda, which shadows the free function.
String Float_Text(double Value, TFloatFormat Format, int Precision, int Digits, int Shown) {
  if (!std::isfinite(Value)) return NonFinite(Value);
  const int P = std::clamp(Precision, 1, kMaxPrecision);
  const auto ToDecimal = [Shown](double v, int Prec, int Dec) { return ::ToDecimal(v, Prec, Dec, Shown); };
  switch (Format) {
    case ffGeneral: {
      // Decimals of 9999 leave Precision as the only limit.
      const Decimal d = ToDecimal(Value, P, 9999);
      if (d.IsZero()) return "0";
      // For example, 1234567 with P = 3 has Exponent 7, which is greater than 3, so it gives
      // "1.23E6". 0.00001 has Exponent -4 and stays fixed, while 0.000001 (Exponent -5) gives
      // "1E-6".
      if (d.Exponent > P || d.Exponent < -4) return GeneralScientific(d, std::clamp(Digits, 0, 4));
      String s = d.Negative ? "-" : "";
      // For example, 0.0123 has Digits "123" and Exponent -1, and is written as "0." then one '0'
      // then "123".
      if (d.Exponent <= 0) {
        s += "0";
        s += DecimalSeparator();
        s.append(static_cast<std::size_t>(-d.Exponent), '0');
        s += d.Digits;
      } else {
        // DigitAt supplies the zeros of a rounded integer part. For example, 1200 has Digits "12"
        // and Exponent 4.
        for (int i = 0; i < d.Exponent; ++i) s += DigitAt(d, i);
        if (static_cast<int>(d.Digits.size()) > d.Exponent) {
          s += DecimalSeparator();
          s += d.Digits.substr(static_cast<std::size_t>(d.Exponent));
        }
      }
      return s;
    }
    case ffExponent: {
      const Decimal d = ToDecimal(Value, P, 9999);
      String s = d.Negative ? "-" : "";
      // Zero has empty Digits, so DigitAt writes only zeros and the exponent is 0. For example,
      // 1234.5 with P = 3 gives "1.23E+03".
      s += DigitAt(d, 0);
      if (P > 1) {
        s += DecimalSeparator();
        for (int i = 1; i < P; ++i) s += DigitAt(d, i);
      }
      return s + "E" + ExponentText(d.IsZero() ? 0 : d.Exponent - 1, true, std::clamp(Digits, 1, 4));
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      const int D = std::clamp(Digits, 0, 18);
      const Decimal d = ToDecimal(Value, P, D);
      // A value such as 1e20 with P = 15 has Exponent 21, so it is written in general scientific
      // style.
      if (d.Exponent > P) return GeneralScientific(d, std::clamp(Digits, 0, 4));
      String ip;
      if (d.Exponent <= 0) ip = "0";
      else
        for (int i = 0; i < d.Exponent; ++i) ip += DigitAt(d, i);
      String s = d.Negative ? "-" : "";
      s += Format == ffFixed ? ip : Grouped(ip);
      if (D > 0) {
        s += DecimalSeparator();
        // The k-th decimal sits at index Exponent + k. For example, 0.05 with D = 3 has Exponent
        // -1 and reads positions -1, 0 and 1, giving "050".
        for (int k = 0; k < D; ++k) s += DigitAt(d, static_cast<long>(d.Exponent) + k);
      }
      return s;
    }
  }
  // Reached only for a Format outside the enumerators handled above.
  return FloatToStr(Value);
}

}  // namespace

String FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits) {
  return Float_Text(Value, Format, Precision, Digits, 0);
}

String FloatToStrF_As_Shown(double Value, TFloatFormat Format, int Precision, int Digits) {
  return Float_Text(Value, Format, Precision, Digits, 15);
}

String FloatToStr(double Value) { return FloatToStrF(Value, ffGeneral, 15, 0); }

String FormatFloat(const String& Format, double Value) {
  if (!std::isfinite(Value)) return NonFinite(Value);
  const std::vector<String> secs = SplitSections(Format);
  // A section missing from the format reads as empty.
  auto sec = [&](std::size_t i) { return i < secs.size() ? secs[i] : String(); };
  if (sec(0).empty()) return FloatToStr(Value);

  String s = sec(0);
  bool minus = false;
  if (Value < 0) {
    // The negative section is written as it stands. A minus is added only when the first section
    // is used for a negative value.
    if (!sec(1).empty()) s = sec(1);
    else minus = true;
  } else if (Value == 0 && !sec(2).empty()) {
    s = sec(2);
  }

  // A second pass happens only when the first one rounded a nonzero value to zero and switched to
  // the zero or first section.
  for (int pass = 0; pass < 2; ++pass) {
    const Layout l = Analyse(s);
    String Int, Frac;
    int Exp = 0;
    bool zero;
    if (l.Scientific) {
      const int P = std::clamp(l.IntCount + l.FracCount, 1, kMaxPrecision);
      // A scientific section with no integer placeholders still takes one integer digit.
      const int intEff = std::max(l.IntCount, 1);
      const Decimal d = ToDecimal(Value, P, 9999);
      zero = d.IsZero();
      // For example, "0.00E+00" with 1234.5 gives P = 3, Digits "123" and Exponent 4. That makes
      // Exp 3, Int "1" and Frac "23", so the output is "1.23E+03".
      Exp = zero ? 0 : d.Exponent - intEff;
      for (int i = 0; i < intEff; ++i) Int += DigitAt(d, i);
      for (int k = 0; k < l.FracCount; ++k) Frac += DigitAt(d, intEff + k);
    } else {
      const Decimal d = ToDecimal(Value, kMaxPrecision, l.FracCount);
      // An integer part longer than 18 digits is left to FloatToStr.
      if (d.Exponent > kMaxPrecision) return FloatToStr(Value);
      zero = d.IsZero();
      for (int i = 0; i < d.Exponent; ++i) Int += DigitAt(d, i);
      // Pads to the required integer zeros, so "000" with 7 gives "007".
      if (static_cast<int>(Int.size()) < l.MinInt) Int.insert(0, static_cast<std::size_t>(l.MinInt) - Int.size(), '0');
      for (int k = 0; k < l.FracCount; ++k) Frac += DigitAt(d, static_cast<long>(d.Exponent) + k);
    }
    while (static_cast<int>(Frac.size()) > l.MinFrac && Frac.back() == '0') Frac.pop_back();
    // For example, -0.01 under "0.0" rounds to zero. Setting Value to 0 and clearing the minus
    // makes the second pass write an unsigned zero without coming back here.
    if (zero && Value != 0 && pass == 0) {
      // Rounded to zero: written as a zero, with the zero section when there is one.
      s = sec(2).empty() ? sec(0) : sec(2);
      minus = false;
      Value = 0.0;
      continue;
    }
    return Emit(s, l, Int, Frac, Exp, minus);
  }
  return String();
}

String IntToStr(Int64 Value) { return std::to_string(Value); }

namespace {
// Digits are taken four bits at a time from the low end. The do-while makes 0 give "0".
String Hex(std::uint64_t v, int Digits) {
  static const char* hex = "0123456789ABCDEF";
  String s;
  do {
    s.insert(s.begin(), hex[v & 15]);
    v >>= 4;
  } while (v);
  // The result is padded up to the requested width (at most 32) but never shortened.
  const int want = std::clamp(Digits, 0, 32);
  if (static_cast<int>(s.size()) < want) s.insert(0, static_cast<std::size_t>(want) - s.size(), '0');
  return s;
}
}  // namespace

String IntToHex(Int64 Value, int Digits) { return Hex(static_cast<std::uint64_t>(Value), Digits); }
String IntToHex(int Value, int Digits) { return Hex(static_cast<std::uint32_t>(Value), Digits); }
String IntToHex(Cardinal Value, int Digits) { return Hex(Value, Digits); }

// ---------------------------------------------------------------------------
// Parsing

bool TryStrToFloat(const String& S, double& Value) {
  const String t = Trim(S);
  if (t.empty()) return false;
  String norm;
  std::size_t i = 0;
  bool neg = false;
  // The sign is stripped here and applied to the result, so norm never carries one.
  if (t[i] == '+' || t[i] == '-') neg = t[i++] == '-';
  int mant = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') norm += t[i++], ++mant;
  // Both '.' and the current decimal separator become '.', the only point from_chars reads.
  if (i < t.size() && (t[i] == '.' || t[i] == DecimalSeparator())) {
    norm += '.';
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') norm += t[i++], ++mant;
  }
  // At least one mantissa digit is needed: "5." and ".5" pass, "." fails.
  if (mant == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    norm += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) norm += t[i++];
    int ed = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') norm += t[i++], ++ed;
    if (ed == 0) return false;
  }
  // Any character left over fails the parse, for example "1,5" while the separator is '.'.
  if (i != t.size()) return false;
  double v = 0;
  const auto r = std::from_chars(norm.data(), norm.data() + norm.size(), v);
  // Overflow and an infinite result both fail. Value is written only on success.
  if (r.ec != std::errc() || r.ptr != norm.data() + norm.size() || !std::isfinite(v)) return false;
  Value = neg ? -v : v;
  return true;
}

double StrToFloatDef(const String& S, double Default) {
  double v;
  return TryStrToFloat(S, v) ? v : Default;
}

bool TryStrToInt(const String& S, int& Value) {
  const String t = Trim(S);
  std::size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  int base = 10;
  // Both '$' and "0x" select hexadecimal. The sign, if any, comes before the prefix.
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= t.size()) return false;
  std::uint64_t v = 0;
  // Unsigned from_chars rejects a second sign, so "--5" fails.
  const auto r = std::from_chars(t.data() + i, t.data() + t.size(), v, base);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
  // The limit is one larger for negatives, so "-2147483648" is accepted.
  const std::uint64_t limit = neg ? 2147483648ull : 2147483647ull;
  if (v > limit) return false;
  // Negation is done in Int64, so the magnitude 2147483648 does not overflow int.
  Value = neg ? static_cast<int>(-static_cast<Int64>(v)) : static_cast<int>(v);
  return true;
}

int StrToIntDef(const String& S, int Default) {
  int v;
  return TryStrToInt(S, v) ? v : Default;
}

// ---------------------------------------------------------------------------
// Case and blanks

String UpperCase(const String& S) {
  // Only ASCII letters change. Bytes of multi-byte UTF-8 characters are left as they are.
  String r = S;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

String LowerCase(const String& S) {
  String r = S;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

namespace {
// Every byte up to and including space counts as blank, control characters among them. Bytes from
// 0x80 up are not blank because of the unsigned cast.
bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

String TrimLeft(const String& S) {
  std::size_t b = 0;
  while (b < S.size() && Blank(S[b])) ++b;
  return S.substr(b);
}

String TrimRight(const String& S) {
  std::size_t e = S.size();
  while (e > 0 && Blank(S[e - 1])) --e;
  return S.substr(0, e);
}

String Trim(const String& S) { return TrimLeft(TrimRight(S)); }


// ---------------------------------------------------------------------------
// Fixed byte fields

bool IsValidUtf8(const String& S) {
  const auto* s = reinterpret_cast<const unsigned char*>(S.data());
  for (std::size_t i = 0; i < S.size();) {
    const std::size_t len = Utf8SeqLen(s, S.size(), i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

String Latin1ToUtf8(const String& S) {
  String r;
  // Each byte becomes at most two, so one reservation covers the worst case.
  r.reserve(S.size() * 2);
  for (char ch : S) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      r += ch;
    } else {
      // For example, 0xE9 becomes C3 A9.
      r += static_cast<char>(0xC0 | (c >> 6));
      r += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return r;
}

String FixedFieldToString(const void* Field, std::size_t FieldLength) {
  if (!Field) return String();
  const auto* b = static_cast<const char*>(Field);
  std::size_t n = 0;
  while (n < FieldLength && b[n] != 0) ++n;
  String raw(b, n);
  // Valid UTF-8 is returned unchanged. Any other text is read as Latin-1, so some text always
  // comes back.
  return IsValidUtf8(raw) ? raw : Latin1ToUtf8(raw);
}


