// Disk: the binary data file writer and the emergency save; see Disk.h.
#include "files/Disk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "engine/Damaged_Profiles.h"
#include "engine/Kel_Init.h"
#include "engine/Mpx_Recovery.h"
#include "engine/Run_Applic.h"
#include "files/Disk_Extract.h"
#include "engine/Window_Controls.h"
#include "files/Disk_Internal.h"
#include "files/Disk_Layout.h"
#include "files/Disk_Read.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "platform/win/Windows.h"
#include "state/Compute.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"

using namespace Orva_Data;
using Profile_Record::Get_U16;
using Profile_Record::Put_U16;

namespace Disk {

TDisk_Links Links;

TDisk_Links::TDisk_Links() {
  Comment_Lines = [] {
    std::vector<String> Lines;
    auto* M = dynamic_cast<TMemo*>(Window_Controls::Find("Memo_Comments"));
    if (M == nullptr) return Lines;
    for (int i = 0; i < M->Lines()->Count(); ++i) Lines.push_back(M->Lines()->Strings(i));
    return Lines;
  };
  Mpx_Orva_Update = [](int Ini_Mode) { return Kel_Init::Mpx_Orva_Update(Ini_Mode); };
  Hold_Channel_Display = [] { Kel_Init::Hold_Channel_Display(); };
  Release_Channel_Display = [] { return Kel_Init::Release_Channel_Display(); };
  Show_Wait_Panel = [](bool Visible) {
    TControl* P = Window_Controls::Find("Pnl_Wait_Info");
    if (P == nullptr) return;
    if (Visible) P->BringToFront();
    P->SetVisible(Visible);
  };
  Show_Progress = [](const String& Text) {
    auto* L = dynamic_cast<TLabel*>(Window_Controls::Find("Lbl_Pnl_Wait_Info"));
    TControl* P = Window_Controls::Find("Pnl_Wait_Info");
    if (L == nullptr || P == nullptr) return;
    L->SetCaption(Text);
    P->SetWidth(L->Width() * 3 / 2);
    L->SetLeft(L->Width() / 4);
  };
  Process_Messages = [] {
    if (Application != nullptr) Application->ProcessMessages();
  };
}

void Reset_Links() { Links = TDisk_Links{}; }

namespace Detail {

TSafe_File* Bin_File = nullptr;
TSafe_File* Add_File = nullptr;

void Write_Bytes(TSafe_File* F, const void* Data, std::size_t N) {
  if (F == nullptr) return;
  if (!F->Write(Data, N)) throw EWrite_Error{F->Target_Path()};
}

void Write_Text(TSafe_File* F, const String& Text) {
  for (std::size_t i = 0; i < Text.size(); i += File_Memory_Buffer_Bytes)
    Write_Bytes(F, Text.data() + i, std::min(File_Memory_Buffer_Bytes, Text.size() - i));
}

bool MD_Mode() { return (static_cast<std::uint32_t>(Mpx_Mode) >> 2 & 1u) != 0; }
bool Mpx_Running() { return (Mpx_Mode & 2) != 0; }
bool Dealiasing_On() { return (Aliasing_Ctrl_1 & 1) != 0; }
bool Group_Mode() { return Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1; }
int Group_Extra_Channels(int Ch) {
  return KEL5000_Group_Mode[static_cast<std::size_t>(std::clamp<Integer>((Ch - 1) / 4 + 1, 1, 4))] & 3;
}

double Depth_Of(int Gate, bool From_MD) {
  if (Gate < 1 || Gate > Max_Gates) return 0.0;
  return From_MD ? MD_Depths[static_cast<std::size_t>(Gate)] : Depths[static_cast<std::size_t>(Gate)];
}

namespace {

// Line, or when it is longer than Max_Bytes its start and " ..." (empty when not
// even a few words fit).
String Cut_Line(const String& Line, std::size_t Max_Bytes) {
  if (Line.size() <= Max_Bytes) return Line;
  if (Max_Bytes < 24) return "";
  return Line.substr(0, Uti::Utf8_Cut_Length(Line, Max_Bytes - 4)) + " ...";
}

}  // namespace

String Comment_Text() {
  constexpr std::size_t Field = Disk_Layout::Comment_Text_Bytes;
  const auto Joined = [](const std::vector<String>& Lines) {
    String Text;
    for (const String& Line : Lines) Text += Line + "\r\n";
    return Text;
  };
  std::vector<String> Lines = Links.Comment_Lines();
  if (Cine_Mode) {
    // A file replayed and stored again keeps its comment as it came, the program's
    // note lines with it; the note on damaged records is told again from the records
    // stored when the file marked them (the operator may have left some out).
    if (!Damaged_Profiles::File_Marks_Damage()) return Joined(Lines);
    const std::size_t Notes = Lines.size() - Damaged_Profiles::Operator_Lines(Lines).size();
    // Where the file's note on damaged records stood; else after its other notes.
    std::size_t At = Notes;
    const String Old = Damaged_Profiles::File_Damaged_Line();
    for (std::size_t i = 0; i < Notes; ++i)
      if (Lines[i] == Old) {
        At = i;
        Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    const std::size_t Room = Field - std::min(Joined(Lines).size(), Field);
    const String Head = "Damaged: ";
    if (Room > Head.size() + 2)
      if (const String K = Damaged_Profiles::Kept_Note(Room - 2 - Head.size()); !K.empty())
        Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(At), Head + K);
    return Joined(Lines);
  }
  // A new recording: the note lines of a file read before describe that file.
  const String Comment = Joined(Damaged_Profiles::Operator_Lines(Lines));
  // A recording that lacks profiles says so first, in the words the operator was
  // told: what the memory could not hold (recorded sequences), what was refused, which
  // damaged profiles it keeps. They take the room the operator's comment leaves in the
  // file's comment field, never the comment's.
  std::size_t Room = Field - std::min(Comment.size(), Field);
  String Notes;
  const auto Note = [&](const String& Line) {
    if (Line.empty() || Line.size() + 2 > Room) return;
    Notes += Line + "\r\n";
    Room -= Line.size() + 2;
  };
  const String& Incomplete = Mpx_Recovery::Incomplete_Note();
  if ((Mpx_Mode & 2) != 0 && !Incomplete.empty() && Room > 2) Note(Cut_Line("Incomplete: " + Incomplete, Room - 2));
  const String Refused = "Refused: ";
  if (Room > Refused.size() + 2)
    if (const String R = Damaged_Profiles::Refused_Note(Room - 2 - Refused.size()); !R.empty()) Note(Refused + R);
  const String Damaged = "Damaged: ";
  if (Room > Damaged.size() + 2)
    if (const String K = Damaged_Profiles::Kept_Note(Room - 2 - Damaged.size()); !K.empty()) Note(Damaged + K);
  return Notes + Comment;
}

String Base_Path() { return Uti::Make_Path_And_File_Name_No_Ext(Data_Write_Directory, Last_Used_FileName); }

}  // namespace Detail

using namespace Detail;

namespace {

// ---- depth records ----

void Put_I16(std::vector<std::uint8_t>& Out, double V) {
  const Int64 R = std::clamp<Int64>(Round(V), -32768, 32767);
  const auto U = static_cast<std::uint16_t>(static_cast<std::int16_t>(R));
  Out.push_back(static_cast<std::uint8_t>(U));
  Out.push_back(static_cast<std::uint8_t>(U >> 8));
}

void Put_Section_Head(std::vector<std::uint8_t>& Out, int Count, std::uint8_t Type) {
  Out.push_back(static_cast<std::uint8_t>(Count));
  Out.push_back(static_cast<std::uint8_t>(Count >> 8));
  Out.push_back(Type);
}

void Put_Depths(std::vector<std::uint8_t>& Out, int N, bool From_MD) {
  for (int i = 1; i <= N; ++i) Put_I16(Out, Depth_Of(i, From_MD) * 10);
}

}  // namespace

// Depths of gates 1..Nb_Gates from the current parameters (a multiplexed channel).
void Detail::Depths_From_Parameters() {
  const int N = std::clamp<Integer>(Nb_Gates, 0, Max_Gates);
  for (int i = 1; i <= N; ++i) Depths[static_cast<std::size_t>(i)] = (i - 1) * Resolution_mm + Premier_Canal_mm;
}

int Detail::Recorded_IQ_Gates(int Section_Bytes) {
  return std::clamp<int>(Nb_Gates, 0, std::min(std::max(Section_Bytes, 0) / 4, Max_Gates));
}

namespace {

// Writes the depth record of Ref (at the current depths).
void Write_Depth_Record_Of(const std::uint8_t* Ref) {
  const std::vector<std::uint8_t> Rec = Make_Depth_Record(Ref);
  if (!Rec.empty()) Write_Bytes(Bin_File, Rec.data(), Rec.size());
}

// ---- header, parameter blocks, gain tables ----

void Fill_File_Header() {
  TOrva_File_Header& H = Orva_File_Header;
  std::memset(&H, 0, sizeof H);
  const char* Id = Measured_Data == 29 ? Disk_Layout::Identifier_IQ_Text : Disk_Layout::Identifier_Text;
  std::memcpy(H.Identificateur, Id, 14);
  H.Identificateur[14] = '\r';
  H.Identificateur[15] = '\n';
  Uti::String_To_ByteArray(Comment_Text(), reinterpret_cast<std::uint8_t*>(H.Comments), Disk_Layout::Comment_Text_Bytes);
  H.Comments[510] = '\r';
  H.Comments[511] = '\n';
  // Simulation and playback write Pld_Signature (the replayed file's), a live
  // acquisition the instrument's own; the model code always names Kel_Model, so
  // that the file probes as the model whose layout it holds.
  H.Pld_Signature = (Simul || Cine_Mode) ? Pld_Signature : Pld_Hard_Signature;
  if (const char* Code = Disk_Layout::Model_Code(Kel_Model)) std::memcpy(H.Pld_Signature.Pld_Version, Code, 2);
}

// The channel whose block and gain table the file holds at place P (1..N). The file
// holds the model's N channels; the two- and three-receiver modes of models 3000 and
// 4000 keep their set in channel 10, beyond them, and record on channel 10: such a
// recording holds channel 10's set in the first place (as a model 5000 recording
// holds its group's), where the reader finds it for channel 10.
int Channel_At_Place(int P) {
  const bool Viz_Beyond_The_File = Nb_Max_Channels < 10 && (Mpx_Mode & 4) != 0 && Current_Channel == 10;
  return P == 1 && Viz_Beyond_The_File ? 10 : P;
}

void Refresh_Recording_Words() {
  // Live, the current parameters are those the instrument runs with. A replay's are
  // the channel's block as the file gave it with what showing it derives (a model's
  // analog delay, the scales of a channel never set up alone in a group): its block
  // stays as recorded, with what the operator changed in it.
  if (!Mpx_Running()) Parameter::Store_Current_Block();
  // A replay stored again keeps the channel its recording was made on: the channel a
  // replay shows is the replay's choice, not the instrument's.
  constexpr int Slot_Current_Channel = 83;
  const Integer In_Use = Cine_Mode && Recorded_Channel_In_Use() > 0 ? Recorded_Channel_In_Use() : Current_Channel;
  for (int P = 1; P <= Nb_Max_Channels; ++P) {
    const int Ch = Channel_At_Place(P);
    Parameter::Write_Para_Nb_Profiles_Max_In_Block(Ch);
    Parameter::Write_Para_Trigger_Mode(Ch);
    Parameter::Write_Para_Pre_Trigger_Nb_Profiles(Ch);
    Parameter::Write_Para_Trigger_Wait_ms(Ch);
    Parameter::Write_Para_Mpx_Mode(Ch);
    Parameter::Write_Para_Mpx_Nb_sequences(Ch);
    Parameter::Write_Para_Slot(Ch, Slot_Current_Channel, In_Use);
    if (Kel_Model == 5000) {
      Parameter::Write_Para_KEL5000_Mod_Fct1(Ch);
      Parameter::Write_Para_Mpx5000_Mode_1(Ch);
      Parameter::Write_Para_Mpx5000_Group_Mode_1(Ch);
      Parameter::Write_Para_Mpx5000_Group_Mode_2(Ch);
      Parameter::Write_Para_Mpx5000_Group_Mode_3(Ch);
      Parameter::Write_Para_Mpx5000_Group_Mode_4(Ch);
    }
  }
}

// The N parameter blocks and N gain tables, place P holding Channel_At_Place(P);
// channels the tables do not hold are written as zeros.
void Write_Blocks_And_Tables() {
  const std::size_t N = static_cast<std::size_t>(std::max(Nb_Max_Channels, 0));
  const std::size_t B = Disk_Layout::Para_Block_Bytes, T = static_cast<std::size_t>(std::max(Nb_Max_Bytes_Tgc, 0));
  std::vector<std::uint8_t> Blocks(N * B, 0), Tgc(N * T, 0);
  for (std::size_t P = 0; P < N; ++P) {
    const std::size_t Ch = static_cast<std::size_t>(Channel_At_Place(static_cast<int>(P) + 1)) - 1;
    const std::size_t Para_Bytes = Channels_Para_Fct.size() * sizeof(Integer);
    if ((Ch + 1) * B <= Para_Bytes)
      std::memcpy(Blocks.data() + P * B, reinterpret_cast<const std::uint8_t*>(Channels_Para_Fct.data()) + Ch * B, B);
    if ((Ch + 1) * T <= Channels_Tgc.size()) std::memcpy(Tgc.data() + P * T, Channels_Tgc.data() + Ch * T, T);
  }
  Write_Bytes(Bin_File, Blocks.data(), Blocks.size());
  Write_Bytes(Bin_File, Tgc.data(), Tgc.size());
}

// ---- data pass ----

int Channel_Of(const std::uint8_t* P) { return P[Get_U16(P) - 3]; }

void Make_Current(int Ch) {
  if (Ch < 1 || Ch > Parameter::Nb_Channel_Blocks()) return;  // a channel without a block
  Current_Channel = Ch;
  Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  Links.Mpx_Orva_Update(3);
}

// The channel whose depths are in force when a store begins, and those depths; none
// (0) with a running multiplexer or a model 5000 group, where the depths shown may be
// those of another channel of the cycle or the group than the current one.
struct TDepths_In_Force {
  int Channel = 0;
  std::array<Double, 1001> Depths{};
};
TDepths_In_Force In_Force;

// Depths := channel Ch's gate depths (those of a channel header or a depth record).
// The channel in force keeps the depths in force; every channel of a running
// multiplexer or of a group, and a block recorded on another channel, has its own
// sound speed, first gate and spacing: gate g at (g - 1) x spacing + first gate's depth, both derived from its
// own block as the channel's set-up derives them, without setting it up. The gates are
// those the block holds (as its profiles were measured with), not those the assisted
// mode would derive for the channel now.
void Own_Depths(int Ch) {
  if (Ch == In_Force.Channel) {
    Depths = In_Force.Depths;
    return;
  }
  const Parameter::TGate_Depths G = Parameter::Block_Gate_Depths(Ch);
  for (int i = 1; i <= Max_Gates; ++i) Depths[static_cast<std::size_t>(i)] = (i - 1) * G.Spacing_mm + G.First_mm;
}

// Channel Ch made current with its gates at the depths of its own block. The
// multi-dimensional depths are the set-up's own.
void Make_Current_With_Depths(int Ch) {
  Make_Current(Ch);
  if (MD_Mode() || Current_Channel != Ch) return;
  Own_Depths(Ch);
}

struct TPass {
  bool Set_Up = false;  // the channel of the records converted so far has been set up
  Int64 Total = 0;
  Int64 Written = 0;
  int Shown = -1;         // the percentage on the wait panel, -1 before the first
  Int64 Last_Pump_Ns = 0;  // when the window last processed its messages
};

// One screen frame: the window is let process its messages (and the percentage shown
// when it has changed) at most this often, however many profiles are written between.
constexpr Int64 Frame_Ns = 16'000'000;

// After each profile: the window answers once a frame has passed since it last did,
// and the percentage written is shown when it has changed (the first and the last
// always). Once per profile, a 100 MB store spent most of its time redrawing.
void Progress_Of_Pass(TPass& Pass) {
  if (Batch_Process_In_Progress) return;
  const int Percent = static_cast<int>(Pass.Written * 100 / std::max<Int64>(Pass.Total, 1));
  const Int64 Now = MonotonicNanoseconds();
  const bool Due = Pass.Shown < 0 || Percent >= 100 || Now - Pass.Last_Pump_Ns >= Frame_Ns;
  if (!Due) return;
  if (Percent != Pass.Shown) {
    Links.Show_Progress("Recording the ASCII and/or the binary file " + IntToStr(Percent) + " %");
    Pass.Shown = Percent;
  }
  Links.Process_Messages();
  Pass.Last_Pump_Ns = MonotonicNanoseconds();
}

void Block_Text_Headers(int B, TPass& Pass) {
  std::uint8_t* First = Block_Info[static_cast<std::size_t>(B)].Start_Address;
  if (Uti::Record_Length_In_Block(First, B) == 0) return;
  if (Mpx_Running()) {
    Make_Current_With_Depths(Channel_Of(First));
    Ptr_Mem_Pro = First;
    if (Add_File == nullptr) return;
    Write_Text(Add_File, Make_String_Depth_And_Legende());
    if (!Uti::Mpx_Simultaneous()) return;
    // Simultaneous channels: the header of every channel of the first cycle.
    std::uint8_t* P = First;
    for (int Step = 0; Step < 16; ++Step) {
      const int Next = Uti::Get_Next_Mpx_Channel(Current_Channel);
      if (Next <= Current_Channel) break;
      const int L = Uti::Record_Length_In_Block(P, B);
      std::uint8_t* Q = P + L;
      if (Q > Block_Info[static_cast<std::size_t>(B)].End_Address || Uti::Record_Length_In_Block(Q, B) == 0) break;
      P = Q;
      Make_Current_With_Depths(Channel_Of(P));
      Ptr_Mem_Pro = P;
      Write_Text(Add_File, Make_String_Depth_And_Legende());
    }
    Ptr_Mem_Pro = First;
    return;
  }
  if (Add_File == nullptr) return;
  // The first record's channel is set up before its header and values, whatever
  // the statistics or the replay last converted with; a header gives the depths of
  // the channel it heads.
  const bool Header = !(Kel_Model == 5000 && Pass.Written > 0);
  if (Header || !Pass.Set_Up) Make_Current_With_Depths(Channel_Of(First));
  Pass.Set_Up = true;
  if (!Header) return;
  Ptr_Mem_Pro = First;
  Write_Text(Add_File, Make_String_Depth_And_Legende());
}

void Data_Pass(int Last_Block, TPass& Pass) {
  for (int B = 1; B <= Last_Block; ++B) {
    Block_Text_Headers(B, Pass);
    For_Each_Record_In_Block(B, [&](std::uint8_t* P) {
      if ((Profile_Record::Get_Mark_Byte(P) & 1) != 0) return true;
      if (Add_File != nullptr && (!Pass.Set_Up || Channel_Of(P) != Current_Channel)) Make_Current(Channel_Of(P));
      Pass.Set_Up = Pass.Set_Up || Add_File != nullptr;
      Ptr_Mem_Pro = P;
      Record_A_Profile();
      ++Pass.Written;
      Progress_Of_Pass(Pass);
      return true;
    });
  }
}

// ---- statistics file ----

void Write_Stat_File(TSafe_File* F, int Last_Block, Int64 Total) {
  Int64 Done = 0;
  for (int B = 1; B <= Last_Block; ++B) {
    const TBlock_Info& I = Block_Info[static_cast<std::size_t>(B)];
    std::uint8_t* First = I.Start_Address;
    if (Uti::Record_Length_In_Block(First, B) != 0) {
      // The channels the block holds, in the order they first come from its first
      // record on. The sequential multiplexer records several profiles of a channel
      // in a row, and a channel can be met again before every other has come.
      std::array<std::uint8_t*, 256> First_Of{};
      std::vector<int> Order;
      For_Each_Record_In_Block(B, [&](std::uint8_t* P) {
        const int C = Channel_Of(P);
        if (First_Of[static_cast<std::size_t>(C)] == nullptr) {
          First_Of[static_cast<std::size_t>(C)] = P;
          Order.push_back(C);
        }
        return true;
      });
      // A multiplexed recording, also one read back from its file after the
      // multiplexer stopped: one header and statistics per channel, each written once.
      if (Mpx_Running() || (!Group_Mode() && Order.size() > 1)) {
        const int Was_Current = Current_Channel;
        for (const int C : Order) {
          Make_Current_With_Depths(C);
          Ptr_Mem_Pro = First_Of[static_cast<std::size_t>(C)];
          Write_Text(F, Make_String_Depth_And_Legende());
          Write_Text(F, Compute::Compute_Stat_For_A_Block(B, C));
        }
        if (!Mpx_Running() && Current_Channel != Was_Current) Make_Current(Was_Current);
      } else {
        // One header, of the block's first channel; a model 5000 group's channels
        // each with the factors of its own block, the first channel's set up again
        // after them.
        const int First_Channel = Channel_Of(First);
        Make_Current_With_Depths(First_Channel);
        Ptr_Mem_Pro = First;
        Write_Text(F, Make_String_Depth_And_Legende());
        const int G = Group_Mode() ? Group_Extra_Channels(First_Channel) + 1 : 1;
        for (int k = 0; k < G; ++k) {
          if (k > 0) Make_Current(First_Channel + k);
          Write_Text(F, Compute::Compute_Stat_For_A_Block(B, First_Channel + k));
        }
        if (Current_Channel != First_Channel) Make_Current(First_Channel);
      }
    }
    Done += I.Nb_Profiles;
    if (!Batch_Process_In_Progress) {
      Links.Show_Progress("Recording the ASCI statistical file " + IntToStr(Done * 100 / std::max<Int64>(Total, 1)) +
                          " %");
      Links.Process_Messages();
    }
  }
}

// Opens F on Path; throws EWrite_Error when the temporary cannot be created.
void Open_Or_Throw(TSafe_File& F, const String& Path) {
  if (!F.Open(Path)) throw EWrite_Error{ResolvePath(Path), F.Name_Too_Long()};
}

// Clears the open-file pointers whatever way Record_Measure leaves.
struct TOpen_Files_Guard {
  ~TOpen_Files_Guard() {
    Bin_File = nullptr;
    Add_File = nullptr;
  }
};

}  // namespace

// ---- depth record ----

std::vector<std::uint8_t> Make_Depth_Record(const std::uint8_t* Ref) {
  Profile_Record::TParsed_Record R;
  if (Ref == nullptr || Profile_Record::Parse_Record(Ref, Get_U16(Ref), R) != 0) return {};
  const bool From_MD = MD_Mode();
  std::vector<std::uint8_t> Out(2, 0);
  for (const Profile_Record::TParsed_Section& S : R.Sections) {
    const int N = S.Nb_Bytes;
    bool Last = false;
    switch (S.Data_Type) {
      case 3:  // spectrum: its velocity axis
        Put_Section_Head(Out, 2 * N, Disk_Layout::Depth_Type_Spectrum);
        for (int j = 1; j <= N; ++j) Put_I16(Out, j <= 512 ? FFT_Velocities[static_cast<std::size_t>(j)] : 0.0);
        break;
      case 16:
      case 17:
      case 24:
      case 30:  // two bytes per gate
        Put_Section_Head(Out, 2 * (N / 2), Disk_Layout::Depth_Type_Depth);
        Put_Depths(Out, N / 2, From_MD);
        break;
      case 18:  // flow rate: the pipe diameter
        Put_Section_Head(Out, 2, Disk_Layout::Depth_Type_Diameter);
        Put_I16(Out, Flow_Diameter);
        break;
      case 29: {  // IQ: one depth per gate, nothing after it
        const int G = Recorded_IQ_Gates(N);
        Put_Section_Head(Out, 2 * G, Disk_Layout::Depth_Type_Depth);
        Put_Depths(Out, G, false);
        Last = true;
        break;
      }
      default:  // one byte per gate
        Put_Section_Head(Out, 2 * N, Disk_Layout::Depth_Type_Depth);
        Put_Depths(Out, N, From_MD);
        break;
    }
    if (Last) break;
  }
  Out.push_back(0);
  Out.push_back(0);
  const std::uint8_t* Trailer = Ref + R.Length - 12;
  Out.insert(Out.end(), Trailer, Trailer + 10);
  const std::size_t L = Out.size() + 2;
  if (L > static_cast<std::size_t>(Profile_Record::Max_Record_Length)) return {};
  Out.push_back(0);
  Out.push_back(0);
  Put_U16(Out.data(), static_cast<std::uint16_t>(L));
  Put_U16(Out.data() + L - 2, static_cast<std::uint16_t>(L));
  return Out;
}

namespace {

// The depth records describe the records the file holds: their reference is the
// first record written, and a record marked for removal is not written. Found in
// the first block that keeps a record; with every record marked (nothing written
// after the depth records), block 1's first record, as recorded.
struct TDepth_Reference {
  int Block = 1;
  bool Kept_Only = false;  // marked records are passed over
};

bool Kept(const std::uint8_t* P) { return (Profile_Record::Get_Mark_Byte(P) & 1) == 0; }

// The first record of block B of channel Ch (any channel when Ch is 0) that the
// reference admits; nullptr when there is none.
std::uint8_t* First_Record_Of(const TDepth_Reference& R, int Ch) {
  std::uint8_t* Found = nullptr;
  For_Each_Record_In_Block(R.Block, [&](std::uint8_t* P) {
    if ((Ch == 0 || Channel_Of(P) == Ch) && (!R.Kept_Only || Kept(P))) Found = P;
    return Found == nullptr;
  });
  return Found;
}

bool Block_Used(int B) {
  return B >= 1 && B <= Max_Blocks && static_cast<std::size_t>(B) < Block_Info.size() &&
         Block_Info[static_cast<std::size_t>(B)].Start_Address != nullptr;
}

TDepth_Reference Depth_Reference() {
  TDepth_Reference R;
  for (int B = 1; Block_Used(B); ++B) {
    const TDepth_Reference Here{B, true};
    if (First_Record_Of(Here, 0) != nullptr) return Here;
  }
  return R;
}

// The first record of channel Ch the file holds, from the reference's block on: a
// channel whose records in that block are all removed has its first record written
// in a later block. A channel with no record written at all (every one removed) is
// described by its first record as recorded, as the whole recording is when nothing
// of it is written. Nullptr when the recording holds no record of Ch.
std::uint8_t* First_Written_Of(const TDepth_Reference& R, int Ch) {
  if (R.Kept_Only)
    for (int B = R.Block; Block_Used(B); ++B)
      if (std::uint8_t* P = First_Record_Of(TDepth_Reference{B, true}, Ch)) return P;
  for (int B = 1; Block_Used(B); ++B)
    if (std::uint8_t* P = First_Record_Of(TDepth_Reference{B, false}, Ch)) return P;
  return nullptr;
}

}  // namespace

void Record_Gate_Depths_On_Binary_File() {
  if (Bin_File == nullptr || Block_Info.size() < 2) return;
  const TDepth_Reference Reference = Depth_Reference();
  std::uint8_t* Ref = First_Record_Of(Reference, 0);
  if (Ref == nullptr) return;
  const int Start = Channel_Of(Ref);
  if (!Mpx_Running()) {
    // Each record at the depths of its channel's own block, whichever channel a
    // replay or the live display shows.
    if (!MD_Mode()) Make_Current_With_Depths(Start);
    Current_Channel = Start;
    Write_Depth_Record_Of(Ref);
    if (!Group_Mode()) return;
    // A model 5000 group: one record per further channel of the group, its channel
    // byte counting up, each at the depths of that channel's own block (the channels
    // of a group have their own sound speed), built from that channel's first record
    // written (from Ref when the file holds none of it).
    const int M = Group_Extra_Channels(Start);
    for (int k = 1; k <= M; ++k) {
      const int Ch = Start + k;
      const std::uint8_t* Own = First_Written_Of(Reference, Ch);
      Make_Current_With_Depths(Ch);
      std::vector<std::uint8_t> Rec = Make_Depth_Record(Own != nullptr ? Own : Ref);
      if (Rec.empty()) continue;
      Rec[Rec.size() - 3] = static_cast<std::uint8_t>(Ch);
      Write_Bytes(Bin_File, Rec.data(), Rec.size());
    }
    if (M > 0) Make_Current_With_Depths(Start);
    return;
  }
  Current_Channel = Start;
  Links.Mpx_Orva_Update(3);
  Parameter::Compute_Para();
  MD_Mode() ? Depths_From_Parameters() : Own_Depths(Start);
  Write_Depth_Record_Of(Ref);
  // The other included channels in cycle order, each from its first record written; a
  // channel the recording does not hold is skipped. The cycle ends on meeting the
  // starting channel again, and after at most Nb_Max_Channels channels when the
  // starting channel is not in it.
  std::array<bool, 17> Seen{};
  Seen[static_cast<std::size_t>(std::clamp(Start, 0, 16))] = true;
  int Ch = Start;
  for (int Step = 1; Step < std::max(Nb_Max_Channels, 1); ++Step) {
    const int Next = Uti::Get_Next_Mpx_Channel(Ch);
    if (Next < 1 || Next > 16 || Seen[static_cast<std::size_t>(Next)]) break;
    Seen[static_cast<std::size_t>(Next)] = true;
    Ch = Next;
    std::uint8_t* First = First_Written_Of(Reference, Ch);
    if (First == nullptr) continue;
    Current_Channel = Ch;
    Links.Mpx_Orva_Update(3);
    Parameter::Compute_Para();
    MD_Mode() ? Depths_From_Parameters() : Own_Depths(Ch);
    Write_Depth_Record_Of(First);
  }
  Current_Channel = Start;
  Uti::Point_To_First_Profile_In_Block_For_Channel(Ptr_Mem_Pro, 1, Start);
  Links.Mpx_Orva_Update(3);
}

void Record_A_Profile() {
  if (Ptr_Mem_Pro == nullptr) return;
  const int L = Get_U16(Ptr_Mem_Pro);
  Write_Bytes(Bin_File, Ptr_Mem_Pro, static_cast<std::size_t>(L));
  if (Add_File != nullptr) Write_Text(Add_File, Make_Value_Line(Ptr_Mem_Pro));
}

// ---- Record_Measure ----

int Record_Measure() {
  // 1. Count.
  int Last_Block = 0;
  Int64 Total = 0;
  while (Last_Block < Max_Blocks && static_cast<std::size_t>(Last_Block + 1) < Block_Info.size() &&
         Block_Info[static_cast<std::size_t>(Last_Block + 1)].Start_Address != nullptr) {
    ++Last_Block;
    Total += Block_Info[static_cast<std::size_t>(Last_Block)].Nb_Profiles;
  }
  if (Total == 0) {
    // The batch update lists the file as it goes; the message would stop it.
    if (Batch_Process_In_Progress)
      Services::Info.Err_Log(0, "In Record_Measure: no profiles found in memory");
    else
      Services::Info.Show_Info("Error", "No profiles found in memory", "", "", "Continue");
    Links.Show_Wait_Panel(false);
    return 0;
  }
  const String Base = Base_Path();
  const bool Binary = (Record_Format & 1) != 0, Text = (Record_Format & 2) != 0, Stat = (Record_Format & 4) != 0;
  TSafe_File Bin, Add(File_Memory_Buffer_Bytes), Sta(File_Memory_Buffer_Bytes);
  TOpen_Files_Guard Guard;
  String Failed_Name;
  bool Created = false, Too_Long = false;
  int Was_Current = Current_Channel;
  const auto Depths_Before = Depths;
  bool Display_Held = false;
  In_Force = {Mpx_Running() || Group_Mode() ? 0 : Was_Current, Depths_Before};
  try {
    // 2. Create the enabled files (under temporary names until complete).
    if (Binary) Open_Or_Throw(Bin, Base + ".BDD");
    if (Text) Open_Or_Throw(Add, Base + ".ADD");
    if (Stat) Open_Or_Throw(Sta, Base + "_Stat" + ".ADD");
    Created = true;
    Bin_File = Binary ? &Bin : nullptr;
    Add_File = Text ? &Add : nullptr;
    // 3.-5. Header, parameter blocks, gain tables.
    Fill_File_Header();
    Refresh_Recording_Words();
    if (Binary) {
      Write_Bytes(Bin_File, &Orva_File_Header, sizeof Orva_File_Header);
      Write_Blocks_And_Tables();
    }
    // 6. Text header.
    if (Text || Stat) {
      const String Header = Make_Ascii_File_Header();
      if (Text) Write_Text(&Add, Header);
      if (Stat) Write_Text(&Sta, Header);
    }
    // 7. Depth records.
    if (Binary) Record_Gate_Depths_On_Binary_File();
    // 8. Statistics.
    if (Stat) Write_Stat_File(&Sta, Last_Block, Total);
    // 9. Data pass. A group's records alternate channels at every record: each switch
    // sets up the channel's conversion alone, and the window is laid out once, for the
    // channel in force, when the pass is done.
    TPass Pass;
    Pass.Total = Total;
    Links.Hold_Channel_Display();
    Display_Held = true;
    Data_Pass(Last_Block, Pass);
    // The channels set up to convert their records were set up for that alone:
    // outside a running multiplexer (whose cycle goes on from where the pass left
    // it), the channel current before goes on, and the set-up that follows does not
    // derive another channel's block nor copy a group's set from it.
    if (!Mpx_Running() && Current_Channel != Was_Current) Make_Current(Was_Current);
    Display_Held = false;
    if (Links.Release_Channel_Display()) Links.Mpx_Orva_Update(3);
    if (!Mpx_Running()) Depths = Depths_Before;
    // 10. Every file complete on disk, then each takes its name.
    for (TSafe_File* F : {&Bin, &Add, &Sta})
      if (F->Is_Open() && !F->Finish()) throw EWrite_Error{F->Target_Path()};
    for (TSafe_File* F : {&Bin, &Add, &Sta})
      if (F->Is_Open() && !F->Commit()) throw EWrite_Error{F->Target_Path()};
  } catch (const EWrite_Error& E) {
    Failed_Name = E.File_Name;
    Too_Long = E.Name_Too_Long;
  } catch (const std::exception& E) {
    Failed_Name = Base;
  }
  In_Force.Channel = 0;
  Bin.Abort();
  Add.Abort();
  Sta.Abort();
  // A pass cut short by a failure: the window shows the channel it stopped on.
  if (Display_Held && Links.Release_Channel_Display()) Links.Mpx_Orva_Update(3);
  if (!Failed_Name.empty()) {
    Services::Info.Err_Log(0, Created ? String("In Record_Measure at line 695")
                                           : "In Record_Measure: cannot create " + Failed_Name);
    Links.Show_Wait_Panel(false);
    // The batch update says "Failed" on its list and goes on with the next file.
    if (!Batch_Process_In_Progress)
      Services::Info.Show_Info("Error",
                               Too_Long ? "The file name is too long for the disk:"
                                        : "The file could not be written:",
                               Too_Long ? ExtractFileName(Failed_Name) : Failed_Name, "", "Continue");
    return Write_Failed;
  }
  Links.Show_Wait_Panel(false);
  return 0;
}

// ---- emergency save ----

namespace {

bool Directory_Writable(const String& Dir) {
  const String D = ResolvePath(Dir);
  return !D.empty() && DirectoryExists(D) && ::access(D.c_str(), W_OK) == 0;
}

}  // namespace

void Store_Data_After_Error() {
  Links.Show_Wait_Panel(true);
  USB_Recovery_Flag |= 1;
  Services::File.Enter_In_Pause("", "", "", "", "");
  Record_Format = 1;
  Last_Used_FileName = After_Error_Name;
  // A missing or read-only write directory: the user's data directory.
  const String Write_Dir = Data_Write_Directory;
  if (!Directory_Writable(Write_Dir)) {
    const String Fallback = UserDataDirectory();
    ForceDirectories(Fallback);
    Services::Info.Err_Log(0, "In Store_Data_After_Error: " + Write_Dir + " cannot be written, saving in " +
                                  Fallback);
    Data_Write_Directory = Fallback;
  }
  // An earlier save keeps its data under the first free number.
  const String Dir = IncludeTrailingPathDelimiter(ToNativePath(Data_Write_Directory));
  const String Earlier = Dir + After_Error_Name + ".BDD";
  if (FileExists(Earlier)) {
    for (int N = 2; N < 100000; ++N) {
      const String Name = String(After_Error_Name) + "_" + IntToStr(N);
      const String Kept = Dir + Name + ".BDD";
      if (FileExists(Kept)) continue;
      if (!RenameFile(Earlier, Kept)) {
        // The earlier save stays where it is; this one takes the free number.
        Services::Info.Err_Log(0, "In Store_Data_After_Error: cannot keep the earlier save as " + Kept);
        Last_Used_FileName = Name;
      }
      break;
    }
  }
  const int R = Record_Measure();
  if (R != 0) Services::Info.Err_Log(R, "In Store_Data_After_Error: the recording could not be saved");
  Data_Write_Directory = Write_Dir;
  Links.Show_Wait_Panel(false);
}

void Install_Services() {
  Services::File.Record_Measure = Record_Measure;
  Services::File.Create_TBP_ASCI_File = Create_TBP_ASCI_File;
  Services::File.Store_Data_After_Error = Store_Data_After_Error;
  Install_Extract_Services();
}

}  // namespace Disk
