// Disk_Ufd: the beam-field file writer and reader; see Disk_Ufd.h.
#include "files/Disk_Ufd.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "engine/Damaged_Profiles.h"
#include "engine/Us_Field.h"
#include "engine/Window_Controls.h"
#include "files/Disk.h"
#include "files/Disk_Read.h"
#include "files/Disk_Read_Io.h"
#include "files/Safe_File.h"
#include "state/Panels.h"
#include "platform/text/SysUtils.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "platform/win/Windows.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "state/Uti.h"

using namespace Orva_Data;

namespace Disk {

// The window hooks the reader and writer call; tests replace them, and Reset_Ufd_Links puts the
// window's own back.
TUfd_Links Ufd_Links;

// When no control of that name is a TLabel, the caption stays as it was, but the comment panel is
// still resized.
TUfd_Links::TUfd_Links() {
  Set_File_Comments = [](const String& Text) {
    if (auto* L = dynamic_cast<TLabel*>(Window_Controls::Find("Lbl_Pnl_GetFile_Comments"))) L->SetCaption(Text);
    Panels::Size_GetFile_Comments();
  };
  Set_Memo_Comments = [](const String& Text) { Read_Window.Set_Comments(Text); };
  Hide_Wait_Panel = [] { Links.Show_Wait_Panel(false); };
}

// Assigns a freshly constructed value, so every hook a test replaced goes back to the
// constructor's.
void Reset_Ufd_Links() { Ufd_Links = TUfd_Links{}; }

namespace {

constexpr int Head_Words = Us_Field::Usf_Head_Words;
// Closes the slice store: the parser appends it after the last slice, and Read_UFD_File points
// Ptr_Usf_Slice at it.
constexpr std::int32_t End_Marker = -1;

// Builds the word low byte first, whatever the host's order: bytes 01 02 00 00 give 0x0201 = 513.
std::int32_t Word_At(const std::uint8_t* P) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(P[0]) | static_cast<std::uint32_t>(P[1]) << 8 |
                                   static_cast<std::uint32_t>(P[2]) << 16 | static_cast<std::uint32_t>(P[3]) << 24);
}

// The mirror of Word_At, low byte first: -1 gives FF FF FF FF.
void Put_Word(std::vector<std::uint8_t>& B, std::int32_t W) {
  const auto U = static_cast<std::uint32_t>(W);
  for (int i = 0; i < 4; ++i) B.push_back(static_cast<std::uint8_t>(U >> (8 * i)));
}

String Ufd_Path(const char* Ext) {
  return Uti::Make_Path_And_File_Name_No_Ext(Usf_Directory, Last_Used_FileName) + Ext;
}

// Reads Nb words at Ofs; false when the file ends before.
bool Read_Words(Disk_uti::TIn_File& F, std::int64_t Ofs, std::int32_t* Dst, std::size_t Nb) {
  std::vector<std::uint8_t> Raw(Nb * 4);
  if (!F.Read_At(Ofs, Raw.data(), Raw.size())) return false;
  for (std::size_t i = 0; i < Nb; ++i) Dst[i] = Word_At(&Raw[4 * i]);
  return true;
}

// A slice header's depth, points and step as the tool can use them; "" when sound.
String Check_Head(const std::int32_t* H, int Min_Points) {
  if (H[0] < 1 || H[0] > Ufd_Max_Depth) return "A slice depth is out of range";
  if (H[1] < Min_Points || H[1] > Us_Field::Usf_Max_Points) return "A slice has a wrong number of points";
  if (H[3] < 1) return "A slice has a lateral step below 1";
  return "";
}

// Appends each slice's header and then its pairs to Img.Store, counting them. It returns -3 with
// Why set at the first bad slice and 0 with the closing marker otherwise; a refused image may hold
// a partial store, which the caller discards.
int Parse_Current(Disk_uti::TIn_File& F, std::int64_t Ofs, TUfd_Image& Img, String& Why) {
  std::int32_t Head[Head_Words];
  for (;;) {
    // Trailing bytes shorter than a header end the slices without error; a file with no slices
    // yields a store of the marker alone.
    if (F.Size() - Ofs < 4 * Head_Words) break;
    if (!Read_Words(F, Ofs, Head, Head_Words)) break;
    // The word offset where this slice will start. The memory-fit test uses it, and the pairs are
    // read in just after its header.
    const std::int64_t At = static_cast<std::int64_t>(Img.Store.size());
    if (Why = Check_Head(Head, 1); !Why.empty()) return -3;
    if (Img.Nb_Slices >= Us_Field::Usf_Max_Slices) return Why = "The file holds too many slices", -3;
    if (!Us_Field::Usf_Slice_Fits(At, Head[1])) return Why = "The slices do not fit the beam-field memory", -3;
    const std::size_t Pairs = 2 * static_cast<std::size_t>(Head[1]);
    Img.Store.insert(Img.Store.end(), Head, Head + Head_Words);
    // Zero-filled room for the pairs, which the next read fills directly.
    Img.Store.resize(Img.Store.size() + Pairs);
    if (!Read_Words(F, Ofs + 4 * Head_Words, Img.Store.data() + At + Head_Words, Pairs))
      return Why = "A slice is cut short", -3;
    // Steps past the header and the pairs; with n = 3 that is Head_Words + 6 words, four bytes
    // each.
    Ofs += 4 * (Head_Words + static_cast<std::int64_t>(Pairs));
    ++Img.Nb_Slices;
  }
  Img.Store.push_back(End_Marker);
  return 0;
}

// Each record is converted to a current slice and kept apart, then the slices are appended in
// depth order. Ad_Vmax must be positive because it divides every amplitude.
int Parse_Earlier(Disk_uti::TIn_File& F, std::int64_t Ofs, int Ad_Vmax, TUfd_Image& Img, String& Why) {
  if (Ad_Vmax <= 0) return Why = "No A/D range to convert the amplitudes", -3;
  std::vector<std::vector<std::int32_t>> Slices;
  std::int64_t Words = 0;
  while (F.Size() - Ofs >= 4) {
    std::int32_t L = 0;
    if (!Read_Words(F, Ofs, &L, 1)) break;
    // L counts its own four bytes, so L = 4 is a record with no words; it passes here and is
    // refused by the Nb_E test below.
    if (L < 4 || L % 4 != 0) return Why = "A slice length is not a whole number of words", -3;
    if (F.Size() - Ofs < L) return Why = "A slice is cut short", -3;
    const std::size_t Nb_E = static_cast<std::size_t>(L - 4) / 4;
    if (Nb_E < 2) return Why = "A slice is cut short", -3;
    std::int32_t E12[2];
    if (!Read_Words(F, Ofs + 4, E12, 2)) return Why = "A slice is cut short", -3;
    const std::int32_t n = E12[1];
    if (E12[0] < 1 || E12[0] > Ufd_Max_Depth) return Why = "A slice depth is out of range", -3;
    if (n < 2 || n > Us_Field::Usf_Max_Points) return Why = "A slice has a wrong number of points", -3;
    // Words beyond the header and the 2n pair words are allowed; Ofs += L steps over them.
    if (Nb_E < static_cast<std::size_t>(Head_Words + 2 * n)) return Why = "A slice is cut short", -3;
    if (Slices.size() >= static_cast<std::size_t>(Us_Field::Usf_Max_Slices))
      return Why = "The file holds too many slices", -3;
    // Words is the sum of the slices accepted so far, passed as this slice's offset.
    if (!Us_Field::Usf_Slice_Fits(Words, n)) return Why = "The slices do not fit the beam-field memory", -3;
    std::vector<std::int32_t> E(static_cast<std::size_t>(Head_Words + 2 * n));
    if (!Read_Words(F, Ofs + 4, E.data(), E.size())) return Why = "A slice is cut short", -3;

    // Zero-filled, then filled from the record (E[0] is e1): origins to words 4-5, e7-e9 to words
    // 6-8, the -6 dB width e6 to word 9.
    std::vector<std::int32_t> S(E.size(), 0);
    S[0] = E[0];
    S[1] = n;
    S[4] = E[2];
    S[5] = E[3];
    S[6] = E[6];
    S[7] = E[7];
    S[8] = E[8];
    S[9] = E[5];
    S[10] = 2000;
    S[11] = 40;
    S[12] = Ad_Vmax;
    for (int i = 0; i < n; ++i) {
      const std::size_t P = static_cast<std::size_t>(Head_Words + 2 * i);
      S[P] = E[P];
      // Amplitudes are rescaled to thousandths of Ad_Vmax and rounded: 2048 with Ad_Vmax 4096
      // gives 500.
      S[P + 1] = static_cast<std::int32_t>(Round(static_cast<double>(E[P + 1]) * 1000.0 / Ad_Vmax));
    }
    // Span from the first position to the last; the step is its integer share per gap. Positions 0
    // to 200 with n = 5 give W 200, Step 50, Width 20. Img.Width and Img.Step end with the last
    // record's values.
    const std::int64_t W = static_cast<std::int64_t>(S[Head_Words + 2 * (n - 1)]) - S[Head_Words];
    const std::int64_t Step = W / (n - 1);
    if (Step < 1) return Why = "A slice has a lateral step below 1", -3;
    Img.Step = static_cast<Integer>(Step);
    Img.Width = static_cast<Integer>(W / 10);
    S[2] = Img.Width;
    S[3] = Img.Step;
    Words += static_cast<std::int64_t>(S.size());
    Slices.push_back(std::move(S));
    Ofs += L;
  }
  // Ascending depth; among equal depths the later slice of the file comes first.
  std::vector<std::size_t> Order(Slices.size());
  std::iota(Order.begin(), Order.end(), std::size_t{0});
  // The index tie-break makes the order total, so the unstable sort still gives one result: the
  // later record comes first among equal depths.
  std::sort(Order.begin(), Order.end(), [&](std::size_t a, std::size_t b) {
    return Slices[a][0] != Slices[b][0] ? Slices[a][0] < Slices[b][0] : a > b;
  });
  // One word more than the slices, for the closing marker.
  Img.Store.reserve(static_cast<std::size_t>(Words) + 1);
  for (std::size_t i : Order) Img.Store.insert(Img.Store.end(), Slices[i].begin(), Slices[i].end());
  Img.Store.push_back(End_Marker);
  Img.Nb_Slices = static_cast<int>(Slices.size());
  return 0;
}

// The comment text of the memo: its lines separated by CR LF, cut to Max bytes
// without splitting a character; the note lines of a data file read describe that
// file, not the beam field.
String Memo_Comment(std::size_t Max) {
  String S;
  const std::vector<String> Lines = Damaged_Profiles::Operator_Lines(Links.Comment_Lines());
  for (std::size_t i = 0; i < Lines.size(); ++i) S += (i ? "\r\n" : "") + Lines[i];
  return S.substr(0, Uti::Utf8_Cut_Length(S, Max));
}

// Callers here ignore which button was pressed.
int Message(const String& Title, const String& Msg1, const String& Msg2) {
  return Services::Info.Show_Info(Title, Msg1, Msg2, "", "Continue");
}

}  // namespace

// Img and Why are reset first, so a reused image never carries an earlier file's data.
int Parse_UFD_File(const String& Path, int Ad_Vmax, TUfd_Image& Img, String& Why) {
  Img = TUfd_Image{};
  Why.clear();
  Disk_uti::TIn_File F(Path);
  std::uint8_t Id[16];
  // A file shorter than 16 bytes answers -2 with Why empty, as a missing file does.
  if (!F.Is_Open() || !F.Read_At(0, Id, 16)) return -2;
  // The first seven bytes tell the format; bytes 8-13 hold the version text.
  const String Type(reinterpret_cast<const char*>(Id), 7);
  if (Type != "UFD_KEL" && Type != "UFDORVA") return -2;
  Img.Earlier = Type == "UFD_KEL";
  Img.Version_Text = String(reinterpret_cast<const char*>(Id + 8), 6);
  Img.Val_Version = Uti::ValVersion(Img.Version_Text);
  Img.File_Size = F.Size();
  // File_Time stays empty when the modification time cannot be had.
  if (Int64 Modified = 0; FileModificationTime(Path, Modified)) Img.File_Time = Format_File_Time(Modified);

  std::int32_t N = 0;
  if (!Read_Words(F, 16, &N, 1)) return Why = "The comment is cut short", -3;
  // Taken as unsigned, so a negative word becomes a length above 2 GiB and fails the size test
  // below.
  const std::uint32_t Nu = static_cast<std::uint32_t>(N);
  if (!Img.Earlier && Nu > static_cast<std::uint32_t>(Ufd_Comment_Read_Bytes))
    return Why = "The comment is too long", -3;
  // The comment must lie within the file after its 20 bytes: the 16-byte identifier and the length
  // word.
  if (static_cast<std::int64_t>(Nu) > F.Size() - 20) return Why = "The comment is cut short", -3;
  // The earlier format sets no limit to its comment: the text kept is its front, the
  // rest is stepped over, so a length word near 4 GiB (in a file as large, sparse)
  // costs neither memory nor a read of the whole.
  std::vector<std::uint8_t> Text(std::min<std::uint32_t>(Nu, Ufd_Earlier_Comment_Keep_Bytes));
  // An empty comment reads no bytes and passes, since Read_At accepts N = 0.
  if (!F.Read_At(20, Text.data(), Text.size())) return Why = "The comment is cut short", -3;
  Img.Comment = Uti::Decode_Text(Text.data(), Text.size());
  // Uses the full length Nu even when only its front was kept, so the parsing goes on after the
  // whole comment.
  const std::int64_t Area = 20 + static_cast<std::int64_t>(Nu);

  if (Img.Earlier) {
    // Skipped unread: 512 bytes below version 4001, else 1024.
    const int Skip = Img.Val_Version < 4001 ? 512 : 1024;
    if (F.Size() < Area + Skip) return Why = "The parameter area is cut short", -3;
    return Parse_Earlier(F, Area + Skip, Ad_Vmax, Img, Why);
  }
  // 1024 bytes make 256 words.
  Img.Block.assign(Ufd_Block_Bytes / 4, 0);
  if (!Read_Words(F, Area, Img.Block.data(), Img.Block.size())) return Why = "The parameter block is cut short", -3;
  return Parse_Current(F, Area + Ufd_Block_Bytes, Img, Why);
}

int Record_UFD_File() {
  const String Path = Ufd_Path(".UFD");
  int Used = 0;
  // With no store the file gets the identifier, comment and block, and no slices.
  if (Ptr_Usf_Base != nullptr) {
    Used = Us_Field::Usf_Store_Used_Words();
    // A negative count means the store could not be walked, so nothing is written.
    if (Used < 0) {
      Ufd_Links.Hide_Wait_Panel();
      Message("ERROR", "The data was not saved", "The beam-field memory is damaged");
      return -1;
    }
  }
  std::vector<std::uint8_t> Head(Ufd_Identifier, Ufd_Identifier + 16);
  const String Comment = Memo_Comment(Ufd_Comment_Write_Bytes);
  // The length written is the byte count of the cut UTF-8 comment, at most 512.
  Put_Word(Head, static_cast<std::int32_t>(Comment.size()));
  Head.insert(Head.end(), Comment.begin(), Comment.end());
  // Channel 1's words are refreshed from the current parameters and written. When the table is too
  // short, 1024 zero bytes keep the slices at the offset the reader expects.
  if (Channels_Para_Fct.size() >= Ufd_Block_Bytes / 4) {
    Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
    for (int i = 0; i < Ufd_Block_Bytes / 4; ++i) Put_Word(Head, Channels_Para_Fct[static_cast<std::size_t>(i)]);
  } else {
    Head.resize(Head.size() + Ufd_Block_Bytes, 0);
  }

  TSafe_File F;
  // The chain stops at the first failure; Abort then drops the temporary, and the existing file of
  // that name stays.
  const bool Ok = F.Open(Path) && F.Write(Head.data(), Head.size()) &&
                  (Used == 0 || F.Write(Ptr_Usf_Base, static_cast<std::size_t>(Used) * 4)) && F.Commit();
  if (!Ok) F.Abort();
  // Hidden on both outcomes, before any message.
  Ufd_Links.Hide_Wait_Panel();
  if (!Ok) {
    Message("ERROR", "The data was not saved", "Incorrect file name");
    return -1;
  }
  return 0;
}

void Ufd_Block_In_Force(const TUfd_Image& Img) {
  // Changes nothing for an earlier-format image, an empty block, or a parameter table shorter than
  // the block.
  if (Img.Earlier || Img.Block.empty() || Channels_Para_Fct.size() < Img.Block.size()) return;
  // Channel 1's block is the front of Channels_Para_Fct; Read_Para_Fct then loads it into the
  // current parameters.
  std::copy(Img.Block.begin(), Img.Block.end(), Channels_Para_Fct.begin());
  Parameter::Read_Para_Fct(Channels_Para_Fct, 1);
  // A beam-field file takes selector 3 at the model 4000's divider of 34 (100000 / 17
  // kHz); a clock of 0 leaves Freq_AD as it is (the sampling period divides by it).
  const double Clock = File_AD_Clock(static_cast<std::uint32_t>(Freq_AD_Info), 34);
  if (Clock > 0) Freq_AD = Clock;
  KEL4000_Mod_Fct1 = 0x10A8B508;
  KEL4000_Tgc_values = 0x0101FFFF;
  Nb_Pro_DMA = 1;
  Interog_Periode_ms = 20;
}

int Read_UFD_File() {
  TUfd_Image Img;
  String Why;
  // The whole file is parsed into Img before anything global is touched. A -2 from the parser
  // returns without a message; a -3 shows Why.
  const int R = Parse_UFD_File(Uti::Chosen_File_Path(Usf_Directory, ".ufd"), AD_Vmax, Img, Why);
  if (R == -2) return -2;
  if (R != 0) {
    Message("ERROR", "The beam-field file cannot be read", Why);
    return -2;
  }
  // The new store is allocated before the old one is freed, so a failure here leaves the old store
  // in use.
  void* P = VirtualAlloc(nullptr, Us_Field::Usf_Store_Bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (P == nullptr) {
    Message("ERROR", "Memory allocation error", "");
    return -1;
  }
  // Checked before anything changes; the new allocation is released.
  if (!Img.Earlier && Channels_Para_Fct.size() < Img.Block.size()) {
    VirtualFree(P, 0, MEM_RELEASE);
    Message("ERROR", "The beam-field file cannot be read", "No parameter block for channel 1");
    return -2;
  }

  // The whole file is read: put it in force.
  if (Ptr_Usf_Base != nullptr) VirtualFree(Ptr_Usf_Base, 0, MEM_RELEASE);
  Ptr_Usf_Base = static_cast<std::uint8_t*>(P);
  std::memcpy(Ptr_Usf_Base, Img.Store.data(), Img.Store.size() * 4);
  // Points at the closing -1, the last word copied; for a file with no slices that is the store's
  // first word.
  Ptr_Usf_Slice = Ptr_Usf_Base + (Img.Store.size() - 1) * 4;
  // Cleared along with the old store.
  Us_Field::Ptr_Usf_Current = nullptr;
  File_Version_Text = Img.Version_Text;
  Val_Version = Img.Val_Version;
  File_Time_And_Date = Img.File_Time;
  File_Size_In_Bytes = Img.File_Size;
  Ufd_Links.Set_File_Comments(Img.Comment);
  // An earlier file has no block: its comment also fills the memo, and its last slice sets the
  // scan's width and step.
  if (Img.Earlier) {
    Ufd_Links.Set_Memo_Comments(Img.Comment);
    Usf_Width = Img.Width;
    Usf_Step = Img.Step;
  } else {
    Ufd_Block_In_Force(Img);
  }
  Usf_Saved_Done = true;
  return 0;
}

void Install_Ufd_Services() {
  // Replaces whatever reader and writer Services::File held.
  Services::File.Read_UFD_File = Read_UFD_File;
  Services::File.Record_UFD_File = Record_UFD_File;
}

}  // namespace Disk
