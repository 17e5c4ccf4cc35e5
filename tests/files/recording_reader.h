// A reader of the recordings the program stores, written from the file layout alone
// and kept apart from the program's own record walk and converters: it reads the
// binary data file (".BDD") record by record, converts every sample by its own
// section's type, and works out what the text exports must hold (the value lines of
// ".ADD", the statistics of "_Stat.ADD", the comparison's mean), to be set beside
// what the program wrote.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Recording_Reader {

using Bytes = std::vector<std::uint8_t>;

inline unsigned U16(const std::uint8_t* P) { return P[0] | (P[1] << 8); }
inline std::uint32_t U32(const std::uint8_t* P) {
  return P[0] | (P[1] << 8) | (P[2] << 16) | (static_cast<std::uint32_t>(P[3]) << 24);
}
inline int I16(const std::uint8_t* P) { return static_cast<std::int16_t>(U16(P)); }
inline int I32(const std::uint8_t* P) { return static_cast<std::int32_t>(U32(P)); }

struct TSection {
  int Type = 0;
  Bytes Data;
};

struct TRecord {
  std::vector<TSection> Sections;
  std::uint32_t Stamp = 0;  // 0.1 ms
  int Block = 0, Mark = 0, Channel = 0;
};

// The data file: identifier, the depth records and the profile records in file order.
struct TData_File {
  std::string Identifier;
  std::vector<TRecord> Depths, Profiles;
  bool Whole = false;  // every byte after the blocks and gain tables belongs to a record
};

// Channels the file holds a parameter block and a gain table for, by model.
inline int File_Channels(int Model) {
  switch (Model) {
    case 3000: return 1;
    case 3010: return 10;
    case 4000: return 4;
    default: return 16;
  }
}

// One record of L bytes at R: u16 length, sections (u16 count, u8 type, data) up to a
// count of 0, then u32 time stamp, u16 block, u8 mark, u8 sync, u8 0, u8 channel, u16
// length. False when the record does not hold together.
inline bool Read_Record(const std::uint8_t* R, std::size_t L, TRecord& Rec) {
  Rec = TRecord{};
  if (L < 16 || U16(R) != L || U16(R + L - 2) != L) return false;
  std::size_t P = 2;
  while (P + 2 <= L - 12) {
    const unsigned N = U16(R + P);
    if (N == 0) break;
    if (P + 3 + N > L - 14) return false;
    Rec.Sections.push_back(TSection{R[P + 2], Bytes(R + P + 3, R + P + 3 + N)});
    P += 3 + N;
  }
  Rec.Stamp = U32(R + L - 12);
  Rec.Block = static_cast<int>(U16(R + L - 8));
  Rec.Mark = R[L - 6];
  Rec.Channel = R[L - 3];
  return true;
}

// A depth record is told by its first section's type: 17, 19 or 25.
inline bool Is_Depth_Record(const TRecord& R) {
  const int First = R.Sections.empty() ? -1 : R.Sections[0].Type;
  return First == 17 || First == 19 || First == 25;
}

// Header of 548 bytes, N parameter blocks of 1024 bytes, N gain tables of 2048 bytes,
// then records (Read_Record), the depth records before the first profile record.
inline TData_File Read_Data_File(const std::string& Path, int Model) {
  TData_File F;
  std::ifstream In(Path, std::ios::binary);
  const Bytes B((std::istreambuf_iterator<char>(In)), {});
  if (B.size() < 548) return F;
  F.Identifier.assign(B.begin(), B.begin() + 16);
  std::size_t At = 548 + static_cast<std::size_t>(File_Channels(Model)) * (1024 + 2048);
  bool First_Profile_Seen = false;
  while (At + 16 <= B.size()) {
    const std::size_t L = U16(&B[At]);
    TRecord Rec;
    if (At + L > B.size() || !Read_Record(&B[At], L, Rec)) return F;
    if (!First_Profile_Seen && Is_Depth_Record(Rec)) {
      F.Depths.push_back(Rec);
    } else {
      First_Profile_Seen = true;
      F.Profiles.push_back(Rec);
    }
    At += L;
  }
  F.Whole = At == B.size();
  return F;
}

// ---- the units of the section types ----

// Bytes of one sample of a section type (1 unless said).
inline int Width_Of(int Type) {
  switch (Type) {
    case 16: case 17: case 24: case 30: return 2;
    case 18: return 4;
    default: return 1;
  }
}

// Sample i (width w) of a section in the unit its type carries; none for the coded
// types, whose conversion needs the instrument's scales.
inline std::optional<double> Physical(int Type, const Bytes& Data, std::size_t Ofs) {
  const std::uint8_t* P = Data.data() + Ofs;
  switch (Type) {
    case 3: return static_cast<double>(P[0]);
    case 16: return I16(P) / 10.0;  // tenths of mm/s
    case 17: return I16(P);         // mm/s
    case 24: return I16(P) / 10.0;  // tenths of Hz
    case 30: return I16(P) / 10.0;  // tenths of a degree
    case 18: return I32(P);         // ml/min
    case 29: return I16(P);         // one I or Q sample
    default: return std::nullopt;
  }
}

// What kind of recording it is, for the section tables of the exports.
struct TMode {
  bool Multi_Dimensional = false;  // VIZ 2D/3D
  bool Dealiasing = false;
  bool MD_Frequencies = false;     // VIZ mode 40 or 60 without de-aliasing
  int IQ_Gates = 0;                // raw data: gates acquired
};

// Samples of a section that the statistics count, and their width (0: none).
inline int Stat_Width(const TMode& M, int T) {
  if (M.Multi_Dimensional) {
    if (T >= 7 && T <= 9) return M.MD_Frequencies ? 1 : 0;
    if (T >= 10 && T <= 12) return 1;
    return (T == 16 || T == 17 || T == 24 || T == 30) ? 2 : 0;
  }
  if (T == 18) return 4;
  if (M.Dealiasing) {
    if (T == 1 || T == 2) return 1;
    return (T == 16 || T == 17 || T == 24) ? 2 : 0;
  }
  return (T == 0 || T == 1 || T == 2 || T == 3 || T == 6 || T == 28) ? 1 : 0;
}

// Values a value line of ".ADD" takes from a section of N bytes, and their width.
inline bool Line_Values(const TMode& M, int T, int N, int& Count, int& Width) {
  auto Set = [&](int C, int W) {
    Count = C;
    Width = W;
    return true;
  };
  if (M.Multi_Dimensional) {
    if (T >= 7 && T <= 9) return M.MD_Frequencies && Set(N, 1);
    if (T >= 10 && T <= 12) return Set(N, 1);
    if (T == 16 || T == 17 || T == 24 || T == 30) return Set(N / 2, 2);
    return false;
  }
  if (T == 18) return Set(1, 4);
  if (M.Dealiasing) {
    if (T == 1 || T == 2) return Set(N, 1);
    if (T == 16 || T == 17 || T == 24) return Set(N / 2, 2);
    return false;
  }
  if (T == 0 || T == 1 || T == 2 || T == 3 || T == 6) return Set(N, 1);
  if (T == 29) return Set(N / 2, 2);
  return false;
}

// Columns of the channel header of ".ADD" and "_Stat.ADD" for a section of N bytes.
inline int Header_Columns(const TMode& M, int T, int N) {
  if (M.Multi_Dimensional) {
    if (T >= 7 && T <= 9) return M.MD_Frequencies ? N : 0;
    if (T >= 10 && T <= 12) return N;
    if (T == 16 || T == 17 || T == 24 || T == 30) return N / 2;
    return 0;
  }
  if (T == 18) return 1;
  if (M.Dealiasing) {
    if (T == 1 || T == 2) return N;
    if (T == 16 || T == 17 || T == 24) return N / 2;
    return 0;
  }
  if (T == 0 || T == 1 || T == 2 || T == 28 || T == 3 || T == 6) return N;
  if (T == 29) return M.IQ_Gates;
  return 0;
}

inline int Header_Columns(const TMode& M, const TRecord& R) {
  int C = 0;
  for (const TSection& S : R.Sections) C += Header_Columns(M, S.Type, static_cast<int>(S.Data.size()));
  return C;
}

// ---- the text files ----

inline std::string Read_Text(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> L;
  std::size_t From = 0;
  for (std::size_t P; (P = Text.find("\r\n", From)) != std::string::npos; From = P + 2) L.push_back(Text.substr(From, P - From));
  return L;
}

// The header the text exports share: the identifier line "ASCORVAV7.02.1", then a
// bare line end, or the operator's comment in a field of exactly 510 characters
// (its lines each ended by CR LF, NUL-padded) and a line end. Answers the lines after
// it (none when the header is not so); Comment takes the field without its padding.
inline std::vector<std::string> Lines_After_Header(const std::string& Text, std::string* Comment = nullptr) {
  const std::string Id = "ASCORVAV7.02.1\r\n";
  constexpr std::size_t Field = 510;
  if (Text.compare(0, Id.size(), Id) != 0) return {};
  std::size_t From = Id.size();
  if (Text.compare(From, 2, "\r\n") != 0) {
    if (Text.size() < From + Field + 2 || Text.compare(From + Field, 2, "\r\n") != 0) return {};
    const std::string F = Text.substr(From, Field);
    if (Comment) *Comment = F.substr(0, F.find('\0'));
    From += Field;
  }
  return Lines(Text.substr(From + 2));
}

// Cells of a row; a row ended by a tab has no empty last cell.
inline std::vector<std::string> Cells(const std::string& Row) {
  std::vector<std::string> C;
  std::size_t From = 0;
  while (From < Row.size()) {
    const std::size_t T = Row.find('\t', From);
    C.push_back(Row.substr(From, T == std::string::npos ? std::string::npos : T - From));
    if (T == std::string::npos) break;
    From = T + 1;
  }
  return C;
}

inline double Number(const std::string& Cell) {
  char* End = nullptr;
  const double V = std::strtod(Cell.c_str(), &End);
  EXPECT_TRUE(End != Cell.c_str() && *End == '\0') << "not a number: \"" << Cell << "\"";
  return V;
}

// One channel header of a text export.
struct THeader {
  std::vector<std::string> Depths, Units;
};

// One statistics block of "_Stat.ADD".
struct TStat_Block {
  long Values = 0;
  std::vector<double> Mean, Sdev, Max, Min;  // per statistic, then the time between profiles
  int Block = 0, Channel = 0;
};

// "_Stat.ADD": per channel header, the statistics blocks that follow it.
struct TStat_File {
  std::vector<std::pair<THeader, std::vector<TStat_Block>>> Parts;
  std::vector<std::string> Errors;
  bool Sound = false;
};

inline TStat_File Parse_Stat_File(const std::string& Text) {
  TStat_File F;
  const auto L = Lines_After_Header(Text);
  if (L.empty()) return F;
  std::size_t i = 0;
  auto Numbers = [](const std::string& Row, std::vector<double>& V, int& Block, int& Channel) {
    const auto C = Cells(Row);
    if (C.size() < 3) return false;
    for (std::size_t k = 0; k + 2 < C.size(); ++k) V.push_back(Number(C[k]));
    Block = std::atoi(C[C.size() - 2].c_str());
    Channel = std::atoi(C.back().c_str());
    return true;
  };
  const std::string Based = "Statistical values based on :";
  while (i < L.size()) {
    if (L[i].rfind("Gate Depth [mm]", 0) == 0 || L[i].rfind("Spectrum at gate depth", 0) == 0) {
      i += L[i].rfind("Spectrum", 0) == 0 ? 2 : 1;
      if (i + 1 >= L.size()) return F;
      THeader H{Cells(L[i]), Cells(L[i + 1])};
      F.Parts.push_back({H, {}});
      i += 2;
    } else if (L[i].rfind(Based, 0) == 0 && !F.Parts.empty() && i + 8 <= L.size()) {
      TStat_Block S;
      S.Values = std::atol(L[i].substr(Based.size()).c_str());
      int B = 0, C = 0;
      if (!Numbers(L[i + 1], S.Mean, S.Block, S.Channel) || L[i + 2] != "Standart deviation" ||
          !Numbers(L[i + 3], S.Sdev, B, C) || L[i + 4] != "Maximum" || !Numbers(L[i + 5], S.Max, B, C) ||
          L[i + 6] != "Minimum" || !Numbers(L[i + 7], S.Min, B, C))
        return F;
      F.Parts.back().second.push_back(S);
      i += 8;
    } else if (L[i] == "Error: no profiles fit the requirements") {
      F.Errors.push_back(L[i]);
      ++i;
    } else {
      ADD_FAILURE() << "unexpected line " << i << " of the statistics file: \"" << L[i] << "\"";
      return F;
    }
  }
  F.Sound = true;
  return F;
}

// ---- what the exports must hold ----

// Statistics of one block and channel over the records given (the file's records of
// that block and channel, in file order): per counted sample, with the time between
// profiles over the records from the one of the oldest time stamp on, in ring order.
struct TExpected_Stat {
  long Values = 0;
  std::vector<double> Mean, Sdev, Max, Min;
  double Tbp_Mean = 0, Tbp_Sdev = 0, Tbp_Max = 0, Tbp_Min = 0;
  bool Convertible = true;    // every sample had a value
  std::vector<double> Slack;  // per statistic: half a unit of the value lines' last digit, where taken from them
};

// A number of a value line and half a unit of its last printed digit.
struct TPrinted {
  double Value = 0, Half_Unit = 0;
};

inline TPrinted Printed_Number(const std::string& Cell) {
  const std::size_t Point = Cell.find_first_of(".,");
  const int Decimals = Point == std::string::npos ? 0 : static_cast<int>(Cell.size() - Point - 1);
  std::string C = Cell;
  if (Point != std::string::npos) C[Point] = '.';
  return {Number(C), 0.5 * std::pow(10.0, -Decimals)};
}

inline TExpected_Stat Expected_Stat(const TMode& M, const std::vector<const TRecord*>& Recs,
                                    const std::vector<const std::vector<TPrinted>*>& Printed) {
  TExpected_Stat E;
  if (Recs.empty()) return E;
  // The statistic k of each record: its counted sections' samples in order, each in
  // its own section's unit; the value line's position of each sample alongside.
  std::vector<std::vector<double>> Per_Record;
  for (std::size_t r = 0; r < Recs.size(); ++r) {
    std::vector<double> V;
    std::size_t k = 0;
    std::size_t Line_Pos = 0;
    for (const TSection& S : Recs[r]->Sections) {
      const int N = static_cast<int>(S.Data.size());
      int Count = 0, Lw = 0;
      const bool On_Line = Line_Values(M, S.Type, N, Count, Lw);
      const int W = Stat_Width(M, S.Type);
      for (int o = 0; W > 0 && o + W <= N; o += W) {
        std::optional<double> X = S.Type == 28 ? std::optional<double>(S.Data[static_cast<std::size_t>(o)])
                                               : Physical(S.Type, S.Data, static_cast<std::size_t>(o));
        if (!X && On_Line && Lw == W && Printed[r] != nullptr &&
            Line_Pos + static_cast<std::size_t>(o / W) < Printed[r]->size()) {
          const TPrinted& P = (*Printed[r])[Line_Pos + static_cast<std::size_t>(o / W)];
          X = P.Value;
          if (E.Slack.size() <= k) E.Slack.resize(k + 1, 0.0);
          E.Slack[k] = std::max(E.Slack[k], P.Half_Unit);
        }
        if (!X) E.Convertible = false;
        V.push_back(X.value_or(0.0));
        ++k;
      }
      if (On_Line) Line_Pos += static_cast<std::size_t>(Count);
    }
    Per_Record.push_back(V);
  }
  const std::size_t K = Per_Record[0].size();
  E.Values = static_cast<long>(Recs.size());
  E.Mean.assign(K, 0.0);
  E.Sdev.assign(K, 0.0);
  E.Max.assign(K, -1e300);
  E.Min.assign(K, 1e300);
  for (const auto& V : Per_Record)
    for (std::size_t k = 0; k < K && k < V.size(); ++k) {
      E.Mean[k] += V[k];
      E.Max[k] = std::max(E.Max[k], V[k]);
      E.Min[k] = std::min(E.Min[k], V[k]);
    }
  for (std::size_t k = 0; k < K; ++k) E.Mean[k] /= static_cast<double>(E.Values);
  for (const auto& V : Per_Record)
    for (std::size_t k = 0; k < K && k < V.size(); ++k) E.Sdev[k] += (V[k] - E.Mean[k]) * (V[k] - E.Mean[k]);
  for (std::size_t k = 0; k < K; ++k) E.Sdev[k] = std::sqrt(E.Sdev[k] / static_cast<double>(E.Values));
  // Time between profiles, in ms, from the oldest record round the block. The stamps
  // are a 32-bit count of 0.1 ms that wraps: one record is older than another when the
  // count from it to the other is positive as a signed 32-bit number (pre-recorded
  // profiles stand below the recording's origin, 0).
  auto Ticks = [](std::uint32_t From, std::uint32_t To) { return static_cast<std::int32_t>(To - From); };
  std::size_t Oldest = 0;
  for (std::size_t r = 1; r < Recs.size(); ++r)
    if (Ticks(Recs[Oldest]->Stamp, Recs[r]->Stamp) < 0) Oldest = r;
  std::vector<double> D;
  for (std::size_t n = 1; n < Recs.size(); ++n) {
    const std::uint32_t A = Recs[(Oldest + n - 1) % Recs.size()]->Stamp, B = Recs[(Oldest + n) % Recs.size()]->Stamp;
    D.push_back(Ticks(A, B) / 10.0);
  }
  if (!D.empty()) {
    double S = 0;
    for (double X : D) S += X;
    E.Tbp_Mean = S / static_cast<double>(D.size());
    double Q = 0;
    for (double X : D) Q += (X - E.Tbp_Mean) * (X - E.Tbp_Mean);
    E.Tbp_Sdev = std::sqrt(Q / static_cast<double>(D.size()));
    E.Tbp_Max = *std::max_element(D.begin(), D.end());
    E.Tbp_Min = *std::min_element(D.begin(), D.end());
  }
  return E;
}

// Half a unit of the last decimal printed, and what the printing may add on top.
constexpr double Two_Decimals = 0.005 + 1e-6;

// A statistics block of the program beside the reader's: every number within the
// two decimals printed (values taken from a value line add the rounding of their own
// last digit).
inline void Expect_Stat_Equal(const TExpected_Stat& E, const TStat_Block& S, const std::string& What) {
  EXPECT_EQ(E.Values, S.Values) << What;
  ASSERT_EQ(E.Mean.size() + 1, S.Mean.size()) << What;
  ASSERT_EQ(S.Mean.size(), S.Sdev.size()) << What;
  ASSERT_EQ(S.Mean.size(), S.Max.size()) << What;
  ASSERT_EQ(S.Mean.size(), S.Min.size()) << What;
  int Reported = 0;
  for (std::size_t k = 0; k < E.Mean.size(); ++k) {
    const double Tol = Two_Decimals + (k < E.Slack.size() ? E.Slack[k] : 0.0) + 1e-9;
    const bool Ok = std::fabs(E.Mean[k] - S.Mean[k]) <= Tol && std::fabs(E.Sdev[k] - S.Sdev[k]) <= Tol &&
                    std::fabs(E.Max[k] - S.Max[k]) <= Tol && std::fabs(E.Min[k] - S.Min[k]) <= Tol;
    if (!Ok && Reported++ < 5)
      ADD_FAILURE() << What << ", statistic " << k << ": mean " << S.Mean[k] << " (reader " << E.Mean[k] << "), sdev "
                    << S.Sdev[k] << " (" << E.Sdev[k] << "), max " << S.Max[k] << " (" << E.Max[k] << "), min "
                    << S.Min[k] << " (" << E.Min[k] << ")";
  }
  if (E.Values > 2) {
    const std::size_t T = E.Mean.size();
    EXPECT_NEAR(E.Tbp_Mean, S.Mean[T], Two_Decimals) << What << ": time between profiles";
    EXPECT_NEAR(E.Tbp_Sdev, S.Sdev[T], Two_Decimals) << What;
    EXPECT_NEAR(E.Tbp_Max, S.Max[T], Two_Decimals) << What;
    EXPECT_NEAR(E.Tbp_Min, S.Min[T], Two_Decimals) << What;
  }
}

// The value line of a record: the reader's values of every calibrated sample (to the
// three decimals printed; raw and flow values exactly), the count of every other
// section's values, and the time in ms, block and channel.
inline void Expect_Value_Line(const TMode& M, const TRecord& R, const std::vector<std::string>& Line,
                              const std::string& What) {
  std::size_t Pos = 0;
  int Reported = 0;
  for (const TSection& S : R.Sections) {
    int Count = 0, W = 0;
    if (!Line_Values(M, S.Type, static_cast<int>(S.Data.size()), Count, W)) continue;
    for (int k = 0; k < Count; ++k, ++Pos) {
      if (Pos >= Line.size()) {
        ADD_FAILURE() << What << ": the line ends at value " << Pos;
        return;
      }
      const std::optional<double> X = Physical(S.Type, S.Data, static_cast<std::size_t>(k * W));
      if (X && std::fabs(*X - Number(Line[Pos])) > 0.0005 + 1e-9 && Reported++ < 5)
        ADD_FAILURE() << What << ", value " << Pos << " (type " << S.Type << "): " << Line[Pos] << ", reader " << *X;
    }
  }
  ASSERT_EQ(Pos + 3, Line.size()) << What;
  EXPECT_NEAR(static_cast<std::int32_t>(R.Stamp) / 10.0, Number(Line[Pos]), 0.005 + 1e-6) << What;
  EXPECT_EQ(R.Block, std::atoi(Line[Pos + 1].c_str())) << What;
  EXPECT_EQ(R.Channel, std::atoi(Line[Pos + 2].c_str())) << What;
}

// The value lines of ".ADD" (every line of numbers ending in time, block and channel),
// in file order, as numbers.
inline std::vector<std::vector<std::string>> Value_Lines(const std::string& Text) {
  std::vector<std::vector<std::string>> V;
  const auto L = Lines_After_Header(Text);
  for (std::size_t i = 0; i < L.size(); ++i) {
    if (L[i].rfind("Gate Depth [mm]", 0) == 0 || L[i].rfind("Spectrum at gate depth", 0) == 0) {
      i += L[i].rfind("Spectrum", 0) == 0 ? 3 : 2;  // title, depth row, unit row
      continue;
    }
    V.push_back(Cells(L[i]));
  }
  return V;
}

// A sample's value: record, section, offset of the sample in the section's data.
using TConvert = std::function<std::optional<double>(const TRecord&, const TSection&, std::size_t)>;

// Mean of section Nc (from 1) at each gate over profiles From..To (from 1) of the
// channel in every block From_Block..To_Block, each sample in its own record's
// unit (or as Convert gives it); a profile of the block is the channel's p-th record
// in it.
inline std::vector<double> Expected_Mean(const TData_File& F, int Channel, int Nc, int From_Block, int To_Block,
                                         int From, int To, const TConvert& Convert = {}) {
  std::vector<double> Sum;
  std::vector<long> Count;
  for (int B = From_Block; B <= To_Block; ++B) {
    int p = 0;
    for (const TRecord& R : F.Profiles) {
      if (R.Block != B || R.Channel != Channel) continue;
      ++p;
      if (p < From || p > To || static_cast<int>(R.Sections.size()) < Nc) continue;
      const TSection& S = R.Sections[static_cast<std::size_t>(Nc - 1)];
      const int W = Width_Of(S.Type);
      const std::size_t N = S.Data.size() / static_cast<std::size_t>(W);
      if (Sum.size() < N) {
        Sum.resize(N, 0.0);
        Count.resize(N, 0);
      }
      for (std::size_t g = 0; g < N; ++g) {
        const std::size_t Ofs = g * static_cast<std::size_t>(W);
        const std::optional<double> X = Convert ? Convert(R, S, Ofs) : Physical(S.Type, S.Data, Ofs);
        if (!X) continue;
        Sum[g] += *X;
        ++Count[g];
      }
    }
  }
  for (std::size_t g = 0; g < Sum.size(); ++g) Sum[g] = Count[g] ? Sum[g] / static_cast<double>(Count[g]) : 0.0;
  return Sum;
}

// A stored recording's files beside the reader's view of its binary file: every value
// line of the value file, one statistics block per block and channel recorded (and
// no other), each equal to the reader's, the channel headers' columns. Channels: those
// the recording may hold.
inline void Check_Exports(const std::string& Bdd, const std::string& Add, const std::string& Stat, int Model,
                          const TMode& Mode, const std::set<int>& Channels) {
  const TData_File F = Read_Data_File(Bdd, Model);
  ASSERT_TRUE(F.Whole) << "the binary file does not read as whole records";
  ASSERT_FALSE(F.Profiles.empty());
  // Value lines: one per stored profile record, in file order.
  const auto Lines = Value_Lines(Read_Text(Add));
  ASSERT_EQ(F.Profiles.size(), Lines.size());
  std::vector<std::vector<TPrinted>> Printed(Lines.size());
  for (std::size_t r = 0; r < Lines.size(); ++r) {
    Expect_Value_Line(Mode, F.Profiles[r], Lines[r], "record " + std::to_string(r + 1));
    for (std::size_t i = 0; i + 3 < Lines[r].size(); ++i) Printed[r].push_back(Printed_Number(Lines[r][i]));
  }
  // Statistics: per block, one header and statistics block per channel recorded.
  const TStat_File S = Parse_Stat_File(Read_Text(Stat));
  ASSERT_TRUE(S.Sound);
  EXPECT_TRUE(S.Errors.empty());
  std::map<std::pair<int, int>, const TStat_Block*> Found;
  for (const auto& [Header, Blocks] : S.Parts)
    for (const TStat_Block& B : Blocks) {
      EXPECT_EQ(0u, Found.count({B.Block, B.Channel})) << "block " << B.Block << " channel " << B.Channel << " twice";
      Found[{B.Block, B.Channel}] = &B;
      // The header's columns are those of the channel's records.
      for (const TRecord& R : F.Profiles)
        if (R.Block == B.Block && R.Channel == B.Channel) {
          EXPECT_EQ(static_cast<std::size_t>(Header_Columns(Mode, R)), Header.Depths.size())
              << "block " << B.Block << " channel " << B.Channel;
          break;
        }
    }
  std::set<std::pair<int, int>> Recorded;
  for (const TRecord& R : F.Profiles) Recorded.insert({R.Block, R.Channel});
  for (const auto& [Block, Channel] : Recorded) {
    EXPECT_TRUE(Channels.count(Channel)) << "channel " << Channel << " recorded";
    const std::string What = "block " + std::to_string(Block) + " channel " + std::to_string(Channel);
    auto It = Found.find({Block, Channel});
    if (It == Found.end()) {
      ADD_FAILURE() << "no statistics of " << What;
      continue;
    }
    std::vector<const TRecord*> Recs;
    std::vector<const std::vector<TPrinted>*> Values;
    for (std::size_t r = 0; r < F.Profiles.size(); ++r)
      if (F.Profiles[r].Block == Block && F.Profiles[r].Channel == Channel) {
        Recs.push_back(&F.Profiles[r]);
        Values.push_back(&Printed[r]);
      }
    const TExpected_Stat E = Expected_Stat(Mode, Recs, Values);
    EXPECT_TRUE(E.Convertible) << What;
    Expect_Stat_Equal(E, *It->second, What);
  }
  EXPECT_EQ(Recorded.size(), Found.size());
}

}  // namespace Recording_Reader
