// Disk: parameter-block version migration and the first versions' records.
#include "files/Disk_Migrate.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "state/Profile_Record.h"

using namespace Orva_Data;
using Profile_Record::Get_U16;
using Profile_Record::Get_U32;
using Profile_Record::Put_U16;
using Profile_Record::Put_U32;

namespace Disk {

namespace {

// Default aliasing control words, written into slots 113 and 114 of each block by S11 and into the
// globals by Apply_Migrated_Globals, so that both always carry the same values.
constexpr Integer Aliasing_Ctrl_1_Default = 0x07081430;
constexpr Integer Aliasing_Ctrl_2_Default = 0x02320082;

// Maps a version number, as a whole integer, to the first chain step a file of that version runs.
// Versions that share a step wrote the same slot layout.
struct TEntry {
  int Version;
  int Step;
};
// Searched linearly by Migration_First_Step. A version absent here gives step 0, for which Run
// does nothing.
constexpr TEntry Entry_Table[] = {
    {1011, 1},  {1012, 1},  {1021, 2},  {1031, 3},  {1041, 4},  {1051, 5},  {1061, 6},  {1062, 6},
    {1063, 6},  {1071, 6},  {2001, 7},  {2011, 8},  {2021, 9},  {2031, 9},  {2041, 9},  {3011, 10},
    {3021, 11}, {3031, 12}, {3032, 12}, {4001, 12}, {4002, 12}, {4003, 12}, {4011, 13}, {4012, 13},
    {4021, 13}, {4031, 14}, {4032, 14}, {4033, 14}, {4034, 14}, {5001, 15}, {5011, 15}, {5021, 15},
    {6001, 16}, {6011, 16}, {6021, 16}, {6031, 16}, {6032, 16}, {6033, 16}, {6034, 16}, {6041, 17},
    {6042, 17}, {6051, 17}, {6052, 17}, {6061, 17}, {6071, 17}, {6072, 17}, {7001, 17},
};

// Transducer indices 0..17 renumbered in S15 (18 and above kept).
constexpr Integer Transducer_Renumbering[18] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 15, 0, 1};

// Integers multiplied as the program's 32-bit words do (wrapping), without overflow in C++.
Integer Times(Integer V, Integer K) {
  // The multiplication is done on unsigned values, so it wraps modulo 2^32, and the cast back
  // keeps the low 32 bits. Example: Times(-80, -1) gives 80.
  return static_cast<Integer>(static_cast<std::uint32_t>(V) * static_cast<std::uint32_t>(K));
}

// Applies the migration steps in place to N consecutive blocks of Para_Block_Size slots at B.
// Flags for the globals are recorded in G.
class TChain {
 public:
  TChain(Integer* Blocks, int Nb_Channels, TMigrated_Globals& G) : B(Blocks), N(Nb_Channels), G(G) {}

  // Steps run in ascending order up to 17, because each step assumes the slot layout left by the
  // steps before it. A First of 0 or above 17 runs nothing.
  void Run(int First) {
    for (int s = First; s >= 1 && s <= 17; ++s) Step(s);
  }

 private:
  Integer* B;
  int N;
  TMigrated_Globals& G;

  // Ch counts from 1 and S from 0. For example, Slot(2, 31) is B[Para_Block_Size + 31].
  Integer& Slot(int Ch, int S) { return B[static_cast<std::size_t>(Ch - 1) * Para_Block_Size + static_cast<std::size_t>(S)]; }
  template <class F>
  void All(F&& Fn) {
    for (int Ch = 1; Ch <= N; ++Ch) Fn(Ch);
  }

  void Step(int s) {
    switch (s) {
      case 1:
        G.Cursors_Off = true;
        Slot(1, 54) = 4;
        Slot(1, 55) = 0;
        break;
      case 2: {
        // Only channel 1's measured-data code is renumbered: 10 to 30, 11 to 31, 256 to 29, 257 to
        // 28, and any other value is kept. Record_Code takes the result here, before S3 moves it
        // to slot 30.
        Integer& Code = Slot(1, 31);
        if (Code == 10) Code = 30;
        else if (Code == 11) Code = 31;
        else if (Code == 256) Code = 29;
        else if (Code == 257) Code = 28;
        G.Sweep_Defaults = true;
        Slot(1, 58) = 128;
        Slot(1, 59) = 1;
        Slot(1, 61) = 1000;
        G.Convert_Records = true;
        G.Record_Code = Code;
        break;
      }
      // Every slot takes the value of the next one, so slot 31's code ends up in slot 30. The loop
      // must run in ascending order so that each slot is read before it is overwritten.
      case 3:
        All([&](int Ch) {
          for (int k = 0; k <= 254; ++k) Slot(Ch, k) = Slot(Ch, k + 1);
          Slot(Ch, 255) = 0;  // nothing moves into the last slot
        });
        break;
      case 4:
        Slot(1, 41) = 20;
        Slot(1, 42) = 40;
        break;
      case 5:
        Slot(1, 62) = 300;
        Slot(1, 43) = 1;
        break;
      case 6:
        All([&](int Ch) {
          Slot(Ch, 29) = 0x280C0600;
          Slot(Ch, 39) = 0;
          Slot(Ch, 52) = 0x10010;
          Slot(Ch, 53) = 1;
          Slot(Ch, 33) = 32000;
          Slot(Ch, 63) = 7;
          Slot(Ch, 64) = 8;
          Slot(Ch, 65) = 200;
          Slot(Ch, 66) = 70;
          for (int k = 67; k <= 69; ++k) Slot(Ch, k) = 2000;
          for (int k = 70; k <= 72; ++k) Slot(Ch, k) = 0;
          for (int k = 73; k <= 75; ++k) Slot(Ch, k) = 3141;
          for (int k = 76; k <= 78; ++k) Slot(Ch, k) = AD_Vmax;
          Slot(Ch, 79) = 20;
          Slot(Ch, 80) = 100;
          Slot(Ch, 81) = 1000;
          Slot(Ch, 82) = 600;
          Slot(Ch, 83) = 1;
          Slot(Ch, 84) = 0;
          Slot(Ch, 85) = 150;
        });
        break;
      case 7: All([&](int Ch) { Slot(Ch, 29) = 0x280C0600; }); break;
      case 8:
        All([&](int Ch) {
          Slot(Ch, 29) = 0x280C0600;
          for (int k = 86; k <= 88; ++k) Slot(Ch, k) = 1000;
          Slot(Ch, 89) = 4;
        });
        break;
      case 9:
        All([&](int Ch) {
          Slot(Ch, 90) = 128;
          Slot(Ch, 91) = 1;
          Slot(Ch, 92) = 1;
        });
        Slot(1, 95) = 20;
        Slot(1, 96) = 30;
        Slot(1, 97) = 40;
        Slot(1, 98) = 50;
        break;
      case 10: {
        // Bit 2 of channel 1's slot 53 decides for every channel whether slot 1 is cleared. The
        // 0x10010 written by S6 has this bit clear.
        const bool Clear_Slot_1 = (static_cast<std::uint32_t>(Slot(1, 53)) >> 2) & 1u;
        All([&](int Ch) {
          if (Clear_Slot_1) Slot(Ch, 1) = 0;
          Slot(Ch, 60) = 0;
          Slot(Ch, 98) = 1000;
          Slot(Ch, 99) = 1000;
          Slot(Ch, 100) = 100;
          Slot(Ch, 101) = 100;
          Slot(Ch, 102) = 60;
          Slot(Ch, 103) = -80;
          Slot(Ch, 104) = 10000;
          Slot(Ch, 105) = 0;
          Slot(Ch, 106) = 1000;
          for (int k = 107; k <= 109; ++k) Slot(Ch, k) = 0;
          Slot(Ch, 110) = 50;
        });
        break;
      }
      case 11:
        G.Aliasing_Defaults = true;
        All([&](int Ch) {
          Slot(Ch, 84) = 0;
          Slot(Ch, 111) = 0;
          Slot(Ch, 112) = 10;
          Slot(Ch, 113) = Aliasing_Ctrl_1_Default;
          Slot(Ch, 114) = Aliasing_Ctrl_2_Default;
        });
        break;
      case 12:
        All([&](int Ch) {
          // S12 scales slots 79 and 80 by 100 and negates slot 103. For example, the -80 set by
          // S10 becomes 80.
          Slot(Ch, 79) = Times(Slot(Ch, 79), 100);
          Slot(Ch, 80) = Times(Slot(Ch, 80), 100);
          Slot(Ch, 86) = 1;
          Slot(Ch, 87) = 50;
          Slot(Ch, 103) = Times(Slot(Ch, 103), -1);
        });
        break;
      case 13:
        All([&](int Ch) {
          Slot(Ch, 115) = 3000;
          Slot(Ch, 116) = 0;
          Slot(Ch, 117) = 1500;
          Slot(Ch, 118) = 0;
        });
        break;
      case 14:
        All([&](int Ch) {
          Slot(Ch, 119) = 100;
          Slot(Ch, 120) = 34;
          Slot(Ch, 121) = 0x10A8B508;
          Slot(Ch, 122) = 0x0101FFFF;
          Slot(Ch, 60) = 1;
          Slot(Ch, 88) = 20;
        });
        break;
      case 15:
        All([&](int Ch) {
          Slot(Ch, 123) = 32;
          // Transducer indices in slots 63 and 64 are renumbered through the table, so 0 becomes 2
          // and 16 becomes 0. Values outside 0..17 stay as they are.
          for (int k : {63, 64}) {
            Integer& T = Slot(Ch, k);
            if (T >= 0 && T <= 17) T = Transducer_Renumbering[T];
          }
        });
        break;
      // Slot 62 is multiplied by 10, so the 300 set by S5 becomes 3000.
      case 16: All([&](int Ch) { Slot(Ch, 62) = Times(Slot(Ch, 62), 10); }); break;
      case 17:
        G.KEL5000_Defaults = true;
        All([&](int Ch) {
          Slot(Ch, 16) = Times(Slot(Ch, 16), 16);
          Slot(Ch, 126) = 0xFFFFF;
          Slot(Ch, 131) = 200;
          // Slot 58 goes in the low bits, slot 59 from bit 12 up, and the low byte of slot 30 from
          // bit 16 up. Example: 58 = 128, 59 = 1, 30 = 0 gives 0x1080, which is stored back in
          // slot 58.
          const std::uint32_t Packed = static_cast<std::uint32_t>(Slot(Ch, 58)) |
                                       (static_cast<std::uint32_t>(Slot(Ch, 59)) << 12) |
                                       ((static_cast<std::uint32_t>(Slot(Ch, 30)) & 0xFFu) << 16);
          Slot(Ch, 58) = static_cast<Integer>(Packed);
        });
        break;
      default: break;
    }
  }
};

// Section types of the first versions' measured-data codes (-1: none).
int V1_Section_Type(int Code) {
  // Section type of the converted records per measured-data code. -1 makes
  // Read_And_Reformat_Data_V1 refuse the code.
  switch (Code) {
    case 0: case 30: case 31: case 37: return 0;
    case 1: case 4: case 38: return 1;
    case 2: case 39: return 2;
    case 3: return 3;
    default: return -1;
  }
}

}  // namespace

int Migration_First_Step(int V) {
  for (const TEntry& E : Entry_Table)
    if (E.Version == V) return E.Step;
  return 0;
}

// Each group of globals is written only if its step ran, so globals of a file that entered the
// chain late keep their values.
void Apply_Migrated_Globals(const TMigrated_Globals& G) {
  if (G.Cursors_Off) {
    Show_Cursors = false;
    Show_Cursors_Stat = false;
  }
  if (G.Sweep_Defaults) {
    Prf_Periode_us_Sweep_Range = 10;
    Prf_Periode_us_Sweep_Time = 1000;
  }
  if (G.Aliasing_Defaults) {
    Aliasing_Ctrl_1 = Aliasing_Ctrl_1_Default;
    Aliasing_Ctrl_2 = Aliasing_Ctrl_2_Default;
  }
  if (G.KEL5000_Defaults) {
    KEL5000_Mod_Fct1 = 0x260004C0;
    KEL5000_Mod_Fct2 = 0;
    Mpx5000_Mode_1 = 0x10001;
    // Only entries 1 to 4 are set; entry 0 is left as it is.
    for (int g = 1; g <= 4; ++g) KEL5000_Group_Mode[static_cast<std::size_t>(g)] = 0x10;
  }
}

void Migrate_Blocks(int V, Integer* Blocks, int Nb_Channels, TMigrated_Globals& G) {
  // With no blocks or no channel, neither the blocks nor G change.
  if (Blocks == nullptr || Nb_Channels < 1) return;
  TChain(Blocks, Nb_Channels, G).Run(Migration_First_Step(V));
}

void KEL3000_Update_To_Current_Version() {
  // Limited to the blocks actually held in Channels_Para_Fct, so Slot never indexes past its end.
  const int N = std::min<int>(Nb_Max_Channels, static_cast<int>(Channels_Para_Fct.size() / Para_Block_Size));
  TMigrated_Globals G;
  Migrate_Blocks(Val_Version, Channels_Para_Fct.data(), N, G);
  Apply_Migrated_Globals(G);
}

int Read_And_Reformat_Data_V1(const std::uint8_t* Src, std::uint64_t Size, int Code, std::vector<std::uint8_t>& Out) {
  const int Type = V1_Section_Type(Code);
  // An unknown code, or a null source with bytes, returns -1 before Out is touched.
  if (Type < 0 || (Src == nullptr && Size > 0)) return -1;
  const bool Two = Code == 30 || Code == 31;
  const std::size_t Out_Start = Out.size();
  try {
    // The walk ends when fewer than 2 bytes remain. Ofs grows only by an n no larger than Size -
    // Ofs, so the subtraction cannot wrap.
    for (std::uint64_t Ofs = 0; Size - Ofs >= 2;) {
      const std::uint8_t* R = Src + Ofs;
      const int n = Get_U16(R);
      // Records appended before this one stay in Out, and the call still returns 0.
      if (static_cast<std::uint64_t>(n) > Size - Ofs) break;  // cut short: dropped
      const int Values = n - 14;
      const int m = Two ? Values / 2 : Values;
      // The new length counts the length word, then per section a u16 count, a type byte and m
      // value bytes, then a zero end word and a 12-byte trailer. Example: code 30 with n = 114
      // gives m = 50 and New_L = 2 + 2 x 53 + 2 + 12 = 122.
      const int New_L = 2 + (Two ? 2 : 1) * (3 + m) + 2 + 12;
      // An n below 15 (16 for two sections) gives m below 1. The exception leads to the catch,
      // which also handles a failed resize.
      if (m < 1 || New_L > Profile_Record::Max_Record_Length) throw std::length_error("record");
      const std::size_t W0 = Out.size();
      Out.resize(W0 + static_cast<std::size_t>(New_L));
      std::uint8_t* W = Out.data() + W0;
      Put_U16(W, static_cast<std::uint16_t>(New_L));
      std::size_t P = 2;
      // Values start after the length word and the 2 unused bytes.
      const std::uint8_t* Values_In = R + 4;
      for (int s = 0; s < (Two ? 2 : 1); ++s) {
        Put_U16(W + P, static_cast<std::uint16_t>(m));
        W[P + 2] = static_cast<std::uint8_t>(s == 0 ? Type : (Code == 30 ? 1 : 2));
        // With two sections and an odd value count, the last value byte is left out.
        std::copy(Values_In + s * m, Values_In + (s + 1) * m, W + P + 3);
        P += 3 + static_cast<std::size_t>(m);
      }
      Put_U16(W + P, 0);
      // The old time stamp sits right after the values, at n - 10; it is stored divided by 100, at
      // New_L - 12.
      Put_U32(W + P + 2, Get_U32(R + n - 10) / 100);
      // The old block byte becomes the u16 block number at New_L - 8. The old channel byte goes to
      // New_L - 3 below.
      Put_U16(W + P + 6, R[n - 2]);
      W[P + 8] = 0;  // mark
      W[P + 9] = 0;  // synchronisation status
      W[P + 10] = 0;
      W[P + 11] = R[n - 1];
      Put_U16(W + P + 12, static_cast<std::uint16_t>(New_L));
      Ofs += static_cast<std::uint64_t>(n);
    }
  } catch (const std::exception&) {
    // Out returns to its size at entry, so every record this call appended is removed.
    Out.resize(Out_Start);
    return -1;
  }
  return 0;
}

}  // namespace Disk
