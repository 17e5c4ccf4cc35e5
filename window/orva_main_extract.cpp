// The operator window's extraction panels: "Extract data" (Pnl_Extract_Data_From_File)
// chooses the gates, profiles, blocks and channels kept of the recording in memory;
// "Extract time stamp" (Pnl_Extract_TBP_From_File) shares its Cancel and Execute.
// The handlers keep the four ranges consistent with each other and with the block
// table; the cut itself runs after "Execute" (command 14).
#include <functional>

#include "engine/Filters.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/FormLoader.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace Extract_Panels {

namespace {

// Bits of Extract_Flt_Flag: the range in force.
constexpr Integer Gate_Range = 1, Profile_Range = 2, Block_Range = 4, Channel_Range = 8;

TNy_Value_Button* Val(const char* Name) { return Panels::Host_Control<TNy_Value_Button>(Name); }
int Value_Of(const char* Name) {
  const TNy_Value_Button* V = Val(Name);
  return V ? V->IntValue() : 0;
}
int Int_Value(TObject* Sender) {
  const auto* V = dynamic_cast<TNy_Value_Button*>(Sender);
  return V ? V->IntValue() : 0;
}
void Set_Min(const char* Name, double V) {
  if (auto* B = Val(Name)) B->SetMin(V);
}
void Set_Max(const char* Name, double V) {
  if (auto* B = Val(Name)) B->SetMax(V);
}
void Back_Off(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
}
void Refresh() { Affi_Kel::Update_Button_Value(); }

// The first and last profile of block b; false for a block that is not in the table.
bool Block_Profiles(int B, Integer& First, Integer& Last) {
  if (B < 1 || B >= static_cast<int>(Block_Info.size())) return false;
  const TBlock_Info& I = Block_Info[static_cast<std::size_t>(B)];
  First = I.No_Start_Profile;
  Last = I.No_Start_Profile + I.Nb_Profiles - 1;
  return true;
}

// "Keep only ... from": the range in force, its limits from the two value buttons.
void Only(Integer Bit, Integer& First, Integer& Last, const char* From, const char* To) {
  Extract_Flt_Flag |= Bit;
  First = Value_Of(From);
  Last = Value_Of(To);
  Refresh();
}
// A range's first value: the last one's button cannot go below it.
void From_Value(TObject* S, Integer& First, const char* To) {
  First = Int_Value(S);
  Set_Min(To, First);
  Refresh();
}
// A range's last value: the first one's button cannot go above it.
void To_Value(TObject* S, Integer& Last, const char* From) {
  Last = Int_Value(S);
  Set_Max(From, Last);
  Refresh();
}

bool Adapt(const char* Msg) {
  return Services::Info.Show_Info("Warning", Msg, "Would you like to adapt its value?", "No", "Yes") == 1;
}

// ---- gates ----
void All_Gates(TObject*) {
  Extract_Flt_Flag &= ~Gate_Range;
  Flt_First_Gate = 1;
  Flt_Last_Gate = Nb_Gates;
  for (const char* N : {"Btn_Extract_Gate_From", "Btn_Extract_Gate_To"}) {
    Set_Min(N, 1);
    Set_Max(N, Nb_Gates);
  }
  Refresh();
}

// ---- profiles ----
void All_Profiles(TObject*) {
  Extract_Flt_Flag &= ~Profile_Range;
  Integer First = 1, Last = Nb_Profiles_Max, Unused = 0;
  if ((Extract_Flt_Flag & Block_Range) != 0 &&
      !(Block_Profiles(Flt_First_Block, First, Unused) && Block_Profiles(Flt_Last_Block, Unused, Last))) {
    First = 1;
    Last = Nb_Profiles_Max;
  }
  Flt_First_Profile = First;
  Flt_Last_Profile = Last;
  Filters::Check_Limits_Extract_Profiles_Filter();
  Refresh();
}

// ---- blocks ----
void All_Blocks(TObject*) {
  Extract_Flt_Flag &= ~Block_Range;
  Flt_First_Block = 1;
  Flt_Last_Block = Nb_Blocks_On_File;
  if ((Extract_Flt_Flag & Profile_Range) == 0) {
    Flt_First_Profile = 1;
    Flt_Last_Profile = Nb_Profiles_Max;
  }
  Filters::Check_Limits_Extract_Profiles_Filter();
  for (const char* N : {"Btn_Extract_Block_From", "Btn_Extract_Block_To"}) {
    Set_Min(N, 1);
    Set_Max(N, Nb_Blocks_On_File);
  }
  Refresh();
}
// The block-from button back on the block the extraction uses, when the one typed is
// not taken (the handler then ends without a refresh).
void Show_First_Block(TObject* S) {
  if (auto* V = dynamic_cast<TNy_Value_Button*>(S)) V->SetValue(Flt_First_Block);
}
void Block_From(TObject* S) {
  const int B = Int_Value(S);
  Integer First = 0, Last = 0;
  if (!Block_Profiles(B, First, Last)) return Show_First_Block(S);
  if ((Extract_Flt_Flag & Profile_Range) == 0) {
    Flt_First_Block = B;
    Flt_First_Profile = First;
    Set_Min("Btn_Extract_Block_To", B);
  } else if (First > Flt_First_Profile) {
    if (!Adapt("The first profile is contained in a previous block")) return Show_First_Block(S);
    Flt_First_Block = B;
    Flt_First_Profile = First;
    Set_Min("Btn_Extract_Block_To", B);
  }
  Filters::Check_Limits_Extract_Profiles_Filter();
  Refresh();
}
void Block_To(TObject* S) {
  const int B = Int_Value(S);
  Integer First = 0, Last = 0;
  if (!Block_Profiles(B, First, Last)) return;
  if ((Extract_Flt_Flag & Profile_Range) == 0) {
    Flt_Last_Block = B;
    Flt_Last_Profile = Last;
    Set_Max("Btn_Extract_Block_From", B);
  } else if (Flt_Last_Profile > Last && Adapt("The last profile is contained in a next block")) {
    Flt_Last_Block = B;
    Flt_Last_Profile = Last;
    Set_Max("Btn_Extract_Block_From", B);
  }
  Filters::Check_Limits_Extract_Profiles_Filter();
  Refresh();
}

// ---- channels ----
void All_Channels(TObject*) {
  Extract_Flt_Flag &= ~Channel_Range;
  Flt_First_Channel = 1;
  Flt_Last_Channel = Nb_Max_Channels;
  Refresh();
}

// ---- both panels ----
void Accept(TObject* S) {
  Back_Off(S);
  Exit_Panel = 1;
}
void Cancel(TObject* S) {
  Back_Off(S);
  Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  Exit_Panel = 2;
}

}  // namespace

void Register_Handlers(TFormBindings& B) {
  auto On = [&B](const char* Name, void (*Fn)(TObject*)) { B.RegisterHandler(Name, TNotifyEvent(Fn)); };
  auto Do = [&B](const char* Name, std::function<void(TObject*)> Fn) {
    B.RegisterHandler(Name, TNotifyEvent(std::move(Fn)));
  };
  struct TRange {
    const char *Name, *Only, *From, *To;
    Integer Bit;
    Integer *First, *Last;
  };
  static const TRange Ranges[] = {
      {"Gate", "Btn_Extract_Gates", "Btn_Extract_Gate_From", "Btn_Extract_Gate_To", Gate_Range, &Flt_First_Gate,
       &Flt_Last_Gate},
      {"Profile", "Btn_Extract_Profiles", "Btn_Extract_Profile_From", "Btn_Extract_Profile_To", Profile_Range,
       &Flt_First_Profile, &Flt_Last_Profile},
      {"Block", "Btn_Extract_Blocks", "Btn_Extract_Block_From", "Btn_Extract_Block_To", Block_Range,
       &Flt_First_Block, &Flt_Last_Block},
      {"Channel", "Btn_Extract_Channels", "Btn_Extract_Channel_From", "Btn_Extract_Channel_To", Channel_Range,
       &Flt_First_Channel, &Flt_Last_Channel},
  };
  for (const TRange& R : Ranges) {
    Do((String(R.Only) + "Change_State").c_str(),
       [&R](TObject*) { Only(R.Bit, *R.First, *R.Last, R.From, R.To); });
    if (R.Bit == Block_Range) continue;  // the block values check the profile range
    Do((String(R.From) + "NewValue").c_str(), [&R](TObject* S) { From_Value(S, *R.First, R.To); });
    Do((String(R.To) + "NewValue").c_str(), [&R](TObject* S) { To_Value(S, *R.Last, R.From); });
  }
  On("Btn_Extract_All_GatesChange_State", All_Gates);
  On("Btn_Extract_All_profilesChange_State", All_Profiles);
  On("Btn_Extract_All_blocksChange_State", All_Blocks);
  On("Btn_Extract_Block_FromNewValue", Block_From);
  On("Btn_Extract_Block_ToNewValue", Block_To);
  On("Btn_Extract_All_ChannelsChange_State", All_Channels);
  On("Btn_Extract_File_AcceptChange_State", Accept);
  On("Btn_Extract_File_CancelChange_State", Cancel);
}

}  // namespace Extract_Panels
