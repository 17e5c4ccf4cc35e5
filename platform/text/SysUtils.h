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

// Delphi FloatToStrF: Precision significant digits (ffGeneral/ffExponent) or
// Digits decimals (ffFixed/ffNumber). Uses DecimalSeparator().
String FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits);
// Delphi FormatFloat with the format characters 0 # . , E+ E- ; and quoted text.
String FormatFloat(const String& Format, double Value);
String FloatToStr(double Value);
String IntToStr(Int64 Value);
String IntToHex(Int64 Value, int Digits);

// Parsing accepts the locale's decimal separator and '.'; surrounding blanks are ignored.
bool TryStrToFloat(const String& S, double& Value);
double StrToFloatDef(const String& S, double Default);
bool TryStrToInt(const String& S, int& Value);
int StrToIntDef(const String& S, int Default);

// The decimal separator in use (from the C/Qt locale; '.' by default).
char DecimalSeparator();
void SetDecimalSeparator(char c);

String UpperCase(const String& S);
String LowerCase(const String& S);
String Trim(const String& S);

// Fixed byte fields of files and the USB device list.
// Reading: byte by byte up to the first zero; valid UTF-8 is kept, anything else
// is taken as Latin-1 and converted.
String FixedFieldToString(const void* Field, std::size_t FieldLength);
// Writing: UTF-8, zero padded, cut at FieldLength on a character boundary.
void StringToFixedField(const String& S, void* Field, std::size_t FieldLength);
