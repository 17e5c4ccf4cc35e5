// Numbers and text as the system's code expects them.
//
// String is UTF-8 std::string. Rounding of reals to integers goes half to even
// (the processor's default rounding), Trunc cuts toward zero. The Delphi-style
// formatting helpers (FloatToStrF, FormatFloat) and locale-aware parsing live here
// once so that every unit shows numbers the same way.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

using String = std::string;
using Byte = std::uint8_t;
using Word = std::uint16_t;
using Cardinal = std::uint32_t;
using LongWord = std::uint32_t;
using Int64 = std::int64_t;

// Half to even: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> 0, -63.5 -> -64.
inline Int64 Round(double v) { return static_cast<Int64>(std::nearbyint(v)); }
inline Int64 Trunc(double v) { return static_cast<Int64>(std::trunc(v)); }

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Delphi FloatToStrF. Precision (1..18) is the number of significant digits in
// every format; Digits is the number of decimals for ffFixed/ffNumber (0..18) and the
// minimum number of exponent digits for ffGeneral/ffExponent (0..4).
//   ffGeneral  shortest text, fixed while the integer part has at most Precision
//              digits and the value is at least 0.00001, else "1.5E-6" style;
//   ffExponent "-d.ddd...E+dd" with Precision digits in all;
//   ffFixed    "-ddd.ddd" with Digits decimals; scientific (general style) when the
//              integer part has more digits than Precision;
//   ffNumber   ffFixed with thousands separators; ffCurrency is taken as ffNumber.
// Rounding is to the nearest, halves away from zero, of the exact binary value. A
// value that rounds to zero is written without a minus sign. NaN and infinities give
// "NAN", "INF", "-INF". Uses DecimalSeparator() and ThousandSeparator().
String FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits);
// FloatToStrF of the value as a spreadsheet shows it: taken to 15 significant digits
// first, then rounded as above. A result that stands for a decimal tie (291 / 200 =
// 1.455, 201 / 200 = 1.005, held a little above or below it) rounds away from zero
// whichever side of the tie its binary value lies: "1.46", "1.01".
String FloatToStrF_As_Shown(double Value, TFloatFormat Format, int Precision, int Digits);
// Delphi FormatFloat with the format characters 0 # . , E+ E- e+ e- ; and text in
// single or double quotes. Up to three sections (positive; negative; zero); an empty
// negative or zero section falls back to the first; an empty first section (or an
// empty format) gives FloatToStr. A value that rounds to zero under its section's
// format is written with the zero section (the first one when there is none).
String FormatFloat(const String& Format, double Value);
// FloatToStrF(Value, ffGeneral, 15, 0).
String FloatToStr(double Value);
String IntToStr(Int64 Value);
String IntToHex(Int64 Value, int Digits);
// The 32-bit forms give 8 hex digits for a negative Integer, as the system expects
// of an Integer argument; the Int64 form gives 16.
String IntToHex(int Value, int Digits);
String IntToHex(Cardinal Value, int Digits);

// Parsing accepts the locale's decimal separator and '.'; surrounding blanks are ignored.
bool TryStrToFloat(const String& S, double& Value);
double StrToFloatDef(const String& S, double Default);
bool TryStrToInt(const String& S, int& Value);
int StrToIntDef(const String& S, int Default);

// The decimal separator in use (from the C/Qt locale; '.' by default).
char DecimalSeparator();
void SetDecimalSeparator(char c);
// The thousands separator of ffNumber and of FormatFloat's ','. UTF-8: some locales
// group with a (narrow) no-break space. By default from the locale; ',' when the
// locale gives none, '.' when the decimal separator is ','.
String ThousandSeparator();
void SetThousandSeparator(const String& s);

String UpperCase(const String& S);
String LowerCase(const String& S);
String Trim(const String& S);  // drops control characters and blanks at both ends
String TrimLeft(const String& S);
String TrimRight(const String& S);

// Fixed byte fields of files and the USB device list.
// Reading: byte by byte up to the first zero; valid UTF-8 is kept, anything else
// is taken as Latin-1 and converted.
String FixedFieldToString(const void* Field, std::size_t FieldLength);
// True when S is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(const String& S);
// Each byte taken as a Latin-1 character, converted to UTF-8.
String Latin1ToUtf8(const String& S);
