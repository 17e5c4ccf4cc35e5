// Profile reading: result frames of each model become stored records byte for byte;
// the status byte; reader results; frames that do not hold what they announce.
#include "test_profile_read_fixture.h"

namespace Read_Test {
namespace {

struct Model_Case {
  const char* Name;
  int Model;
  bool Pair;                      // Sharc_Nb_To_Read_Pair
  std::vector<int> Frame;         // one profile as the reader leaves it
  std::vector<int> Record;        // the record expected at the recording position
};

// Three gates of coded velocity 10, 20, -10; time stamp 0x04030201; channel 1, block 1.
// Record: 2 + (3 + 3) + 2 + 12 = 22 bytes.
TEST_F(Profile_Read, FramesOfEachModelBecomeRecords) {
  const Model_Case Cases[] = {
      {"3000, odd data count: pad byte, then stamp, unused byte, status", 3000, false,
       {10, 20, 246, 0xEE, 1, 2, 3, 4, 0x55, 0x05},
       {22, 0, 3, 0, 0, 10, 20, 246, 0, 0, 1, 2, 3, 4, 1, 0, 0, 3, 0, 1, 22, 0}},
      {"4000: stamp and status after the data", 4000, true,
       {10, 20, 246, 1, 2, 3, 4, 0x11},
       {22, 0, 3, 0, 0, 10, 20, 246, 0, 0, 1, 2, 3, 4, 1, 0, 0, 1, 0, 1, 22, 0}},
      {"5000: third synchronisation input in bit 2", 5000, true,
       {10, 20, 246, 1, 2, 3, 4, 0x25},
       {22, 0, 3, 0, 0, 10, 20, 246, 0, 0, 1, 2, 3, 4, 1, 0, 0, 7, 0, 1, 22, 0}},
      {"4000: status bit 5 means nothing", 4000, true,
       {10, 20, 246, 1, 2, 3, 4, 0x20},
       {22, 0, 3, 0, 0, 10, 20, 246, 0, 0, 1, 2, 3, 4, 1, 0, 0, 0, 0, 1, 22, 0}},
  };
  for (const Model_Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetUp();
    Kel_Model = C.Model;
    Sharc_Nb_To_Read_Pair = C.Pair;
    Start(4, 22);
    for (std::size_t i = 0; i < C.Frame.size(); ++i) Tmp_Profile_Data[i] = static_cast<std::uint8_t>(C.Frame[i]);
    Reader_Returns(1);
    EXPECT_EQ(1, Run_Applic::Get_Data_Profile());
    EXPECT_EQ(C.Record, Record_At(Ptr_Mem_Pro_Base));
    EXPECT_EQ(Ptr_Mem_Pro_Base, Ptr_Mem_Pro);
    EXPECT_TRUE(Profiles_Completed);
    // Decoded into the channel's first curve: codes 10, 20, -10.
    const double f = CVTV();
    EXPECT_DOUBLE_EQ(10 * f, Y(1, 1));
    EXPECT_DOUBLE_EQ(-10 * f, Y(1, 3));
  }
}

TEST_F(Profile_Read, HundredGateVelocityRecordIs119Bytes) {
  Nb_Gates = 100;
  Start(2, 119);
  TFrame().Repeat(100, 7).U32(5).Bytes({0});
  Reader_Returns(1);
  ASSERT_EQ(1, Run_Applic::Get_Data_Profile());
  EXPECT_EQ(119, Profile_Record::Get_U16(Ptr_Mem_Pro_Base));
  EXPECT_EQ(119, Profile_Record::Get_U16(Ptr_Mem_Pro_Base + 117));
  EXPECT_EQ(100, Profile_Record::Get_U16(Ptr_Mem_Pro_Base + 2));
  EXPECT_EQ(5u, Profile_Record::Get_Time_Stamp(Ptr_Mem_Pro_Base));
}

TEST_F(Profile_Read, BatchOfThreeOnModel4000) {
  Start(8, 22);
  for (int p = 1; p <= 3; ++p) TFrame{static_cast<std::size_t>((p - 1) * 8)}.Bytes({p, p, p}).U32(100u * p).Bytes({0});
  Reader_Returns(3);
  ASSERT_EQ(3, Run_Applic::Get_Data_Profile());
  for (int p = 1; p <= 3; ++p) {
    const std::uint8_t* R = Record_No(p, 22);
    EXPECT_EQ(22, Profile_Record::Get_U16(R));
    EXPECT_EQ(p, R[5]);
    EXPECT_EQ(100u * p, Profile_Record::Get_Time_Stamp(R));
  }
  EXPECT_EQ(Record_No(3, 22), Ptr_Mem_Pro);
  EXPECT_EQ(3, No_Profile_In_Block);
  EXPECT_DOUBLE_EQ(3 * CVTV(), Y(1, 1));  // the last profile is the one shown
}

TEST_F(Profile_Read, Model5000GroupOfThreeChannels) {
  Kel_Model = 5000;
  KEL5000_Mod_Fct1 = 1;
  Current_Group = 2;
  KEL5000_Group_Mode[2] = 2;  // three channels: 5, 6, 7
  Current_Channel = 5;
  First_Orva_Curve[5] = 1;
  First_Orva_Curve[6] = 2;
  First_Orva_Curve[7] = 3;
  Start(6, 22);
  TFrame().Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}).U32(777).Bytes({0x05});
  Reader_Returns(1);
  ASSERT_EQ(1, Run_Applic::Get_Data_Profile());
  for (int i = 1; i <= 3; ++i) {
    const std::uint8_t* R = Record_No(i, 22);
    const std::vector<int> Expected{22, 0, 3, 0, 0, 3 * i - 2, 3 * i - 1, 3 * i, 0, 0, 0x09, 0x03, 0, 0,
                                    1, 0, 0, 3, 0, 4 + i, 22, 0};
    EXPECT_EQ(Expected, Record_At(R)) << "record " << i;
  }
  EXPECT_EQ(Record_No(3, 22), Ptr_Mem_Pro);  // on the group's last record
  const double f = CVTV();
  for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ((3 * i) * f, Y(i, 3)) << "channel " << 4 + i;
}

// Raw IQ of model 4000: one gate, two emissions (I, Q) = (3, -4), (1, 2); four
// unused bytes, then the status byte. The trailer carries the emission period.
TEST_F(Profile_Read, IQRecordOfModel4000) {
  Measured_Data = 29;
  Acqui_IQ_Nb_Gates = 1;
  Acqui_IQ_Nprf = 2;
  Start(2, 27);
  TFrame().Bytes({3, 0, 0xFC, 0xFF, 1, 0, 2, 0, 9, 9, 9, 9, 0x04});
  Reader_Returns(2);
  ASSERT_EQ(2, Run_Applic::Get_Data_Profile());
  const std::vector<int> Expected{27, 0, 8, 0, 29, 3, 0, 0xFC, 0xFF, 1, 0, 2, 0, 0, 0,
                                  0xE8, 0x03, 0, 0, 1, 0, 0, 2, 0, 1, 27, 0};
  EXPECT_EQ(Expected, Record_At(Ptr_Mem_Pro_Base));
  EXPECT_FALSE(Profiles_Completed);  // IQ records are shown by the acquisition loop
  EXPECT_EQ(0, Y(1, 1));
}

// Raw IQ of model 5000, a group of two channels, three emissions of one gate: one
// record per channel and emission, times 0, 1.0 and 2.0 ms from each channel's first.
TEST_F(Profile_Read, IQRecordsOfModel5000) {
  Kel_Model = 5000;
  Measured_Data = 29;
  KEL5000_Mod_Fct1 = 1;
  KEL5000_Group_Mode[1] = 1;
  Acqui_IQ_Nb_Gates = 1;
  Acqui_IQ_Nprf = 3;
  First_Orva_Curve[2] = 4;
  Start(8, 23);
  TFrame f;
  for (int r = 1; r <= 6; ++r) f.Bytes({r, 0, 0, 0});
  Reader_Returns(1);
  ASSERT_EQ(1, Run_Applic::Get_Data_Profile());
  for (int r = 1; r <= 6; ++r) {
    const std::uint8_t* R = Record_No(r, 23);
    EXPECT_EQ(23, Profile_Record::Get_U16(R));
    EXPECT_EQ(29, R[4]);
    EXPECT_EQ(r, R[5]);
    EXPECT_EQ(10u * ((r - 1) % 3), Profile_Record::Get_Time_Stamp(R));
    EXPECT_EQ(1, Profile_Record::Get_No_Block(R));
    EXPECT_EQ(r <= 3 ? 1 : 2, Profile_Record::Get_Channel(R));
  }
  EXPECT_EQ(Ptr_Mem_Pro_Base, Ptr_Mem_Pro);
  EXPECT_TRUE(Profiles_Completed);
  EXPECT_EQ(1, Y(1, 1));  // channel 1's first emission: I
  EXPECT_EQ(4, Y(4, 1));  // channel 2's first emission
}

// The next raw IQ acquisition of model 5000, single channel: the stepping after the
// previous one left the position on the block's second record, yet the three
// emission records go whole from the block's start (a block of three records holds
// nothing from the second on), the position back on the first, nothing logged.
TEST_F(Profile_Read, NextIQAcquisitionOfModel5000FillsTheBlockFromItsStart) {
  Kel_Model = 5000;
  Measured_Data = 29;
  KEL5000_Mod_Fct1 = 0;
  Acqui_IQ_Nb_Gates = 1;
  Acqui_IQ_Nprf = 3;
  Start(3, 23);
  Ptr_Mem_Pro = Record_No(2, 23);
  No_Profile = No_Profile_In_Block = 2;
  TFrame f;
  for (int r = 1; r <= 3; ++r) f.Bytes({r, 0, 0, 0});
  Reader_Returns(1);
  ASSERT_EQ(1, Run_Applic::Get_Data_Profile());
  for (int r = 1; r <= 3; ++r) {
    const std::uint8_t* R = Record_No(r, 23);
    EXPECT_EQ(23, Profile_Record::Get_U16(R)) << r;
    EXPECT_EQ(r, R[5]) << r;
    EXPECT_EQ(10u * (r - 1), Profile_Record::Get_Time_Stamp(R)) << r;
  }
  EXPECT_EQ(Ptr_Mem_Pro_Base, Ptr_Mem_Pro);
  EXPECT_TRUE(Log.empty()) << Log.front();
  EXPECT_EQ(1, Y(1, 1));
}

struct Status_Case {
  const char* Name;
  int Model;
  int Mpx_Mode, Trigger_Before, Jitter_Before;
  int Status;
  int Sync, Trigger_After, Jitter_After;
  bool Mpx_Request;
};

TEST_F(Profile_Read, StatusByteBits) {
  constexpr int Edge = 1 << 16;
  const Status_Case Cases[] = {
      {"bits 0 to 4 without trigger or multiplexer", 4000, 0, 0, 0, 0x1F, 3, 0, 1, false},
      {"multiplexer running: channel change asked", 4000, 2, 0, 1, 0x02, 0, 0, 0, true},
      {"multiplexer stopped: request ignored", 4000, 0, 0, 0, 0x02, 0, 0, 0, false},
      {"models 3000/3010 leave the jitter flag to their reader", 3000, 0, 0, 1, 0x10, 0, 0, 1, false},
      {"trigger comes: bit 3 falls, edge seen", 4000, 0, 2 | 8, 0, 0x01, 1, 2 | 1 | Edge, 0, false},
      {"trigger waiting again: bit 3 rises, edge seen", 4000, 0, 2, 0, 0x08, 0, 2 | 8 | Edge, 0, false},
      {"no change of bit 3: no edge, bit 0 follows", 4000, 0, 2 | 8 | 1, 0, 0x08, 0, 2 | 8, 0, false},
      {"trigger disabled: word unchanged", 4000, 0, 8, 0, 0x01, 1, 8, 0, false},
      {"model 5000: third synchronisation input", 5000, 0, 0, 0, 0x20, 4, 0, 0, false},
  };
  for (const Status_Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetUp();
    Kel_Model = C.Model;
    Mpx_Mode = C.Mpx_Mode;
    Trigger_Mode = C.Trigger_Before;
    Timing_Jitter_Flag = C.Jitter_Before;
    Start(2, 22);
    if (C.Model == 3000)
      TFrame().Bytes({0, 0, 0, 0}).U32(1).Bytes({0, C.Status});
    else
      TFrame().Bytes({0, 0, 0}).U32(1).Bytes({C.Status});
    Sharc_Nb_To_Read_Pair = C.Model != 3000;
    Reader_Returns(1);
    ASSERT_EQ(1, Run_Applic::Get_Data_Profile());
    EXPECT_EQ(C.Sync, Sync_Status);
    EXPECT_EQ(C.Sync, Profile_Record::Get_Sync_Status(Ptr_Mem_Pro_Base));
    EXPECT_EQ(C.Trigger_After, Trigger_Mode);
    EXPECT_EQ(C.Jitter_After, Timing_Jitter_Flag);
    EXPECT_EQ(C.Mpx_Request, Mpx_Change_Channel_Requested);
  }
}

// Translation of a file of the earlier model: the translator has put one profile in
// the frame (three gates 10, 20, -10, odd count: pad byte, stamp 0x04030201, unused
// byte, status 0x05) and set the profile count; nothing is read from the instrument.
// The record carries the earlier file's block (3) and its channel (2), or the
// current channel (1) in multi-dimensional mode; status bits 0 and 2 give
// synchronisation status 3. Record: 2 + (3 + 3) + 2 + 12 = 22 bytes.
TEST_F(Profile_Read, EarlierModelProfileBecomesACurrentRecord) {
  struct Case {
    const char* Name;
    Integer Mpx_Mode;
    int Channel;
  };
  for (const Case& C : {Case{"single beam: the earlier file's channel", 0, 2},
                        Case{"multi-dimensional: the current channel", 4, 1}}) {
    SCOPED_TRACE(C.Name);
    SetUp();
    Kel_Model = 2000;
    Sharc_Nb_To_Read_Pair = false;
    KEL2000_Flg = 1;
    KEL2000_Block = 3;
    KEL2000_Channel = 2;
    Mpx_Mode = C.Mpx_Mode;
    Start(4, 22);
    TFrame().Bytes({10, 20, 246, 0xEE}).U32(0x04030201).Bytes({0x55, 0x05});
    Nb_Available_Profiles = 1;
    Reader_Returns(1);
    EXPECT_EQ(1, Run_Applic::Get_Data_Profile());
    EXPECT_EQ(0, Reader_Calls);
    EXPECT_EQ((std::vector<int>{22, 0, 3, 0, 0, 10, 20, 246, 0, 0, 1, 2, 3, 4, 3, 0, 0, 3, 0, C.Channel, 22, 0}),
              Record_At(Ptr_Mem_Pro_Base));
    EXPECT_EQ(Ptr_Mem_Pro_Base, Ptr_Mem_Pro);
  }
}

TEST_F(Profile_Read, ReaderResultsBelowOnePassUnchanged) {
  for (int Model : {3000, 4000, 5000}) {
    for (int Code : {0, -6, -203, -205, -206}) {
      SetUp();
      Kel_Model = Model;
      Start(2, 22);
      Reader_Returns(Code);
      EXPECT_EQ(Code, Run_Applic::Get_Data_Profile()) << Model;
      EXPECT_EQ(1, Reader_Calls);
      EXPECT_EQ(0xA5, *Ptr_Mem_Pro_Base);  // nothing written
      EXPECT_FALSE(Profiles_Completed);
    }
  }
}

TEST_F(Profile_Read, Model3000ReaderGetsItsArguments) {
  Kel_Model = 3010;
  Sharc_Nbytes_To_Read = 10;
  SX_Timeout = 255;
  Clear_FiFo_Flg = false;
  Start(2, 22);
  int Bytes = 0, Timer = 0;
  bool Flag_In = false;
  Run_Applic::Links.Read_Result_ADSP21262 = [&](int B, int T, bool& Clear) {
    Bytes = B;
    Timer = T;
    Flag_In = Clear;
    Clear = false;  // more profiles wait
    return 0;
  };
  EXPECT_EQ(0, Run_Applic::Get_Data_Profile());
  EXPECT_EQ(10, Bytes);
  EXPECT_EQ(255, Timer);
  EXPECT_TRUE(Flag_In);
  EXPECT_FALSE(Clear_FiFo_Flg);
}

// 200 profiles of 1000 gates announced: the 30720-byte frame holds 30 of 1005 bytes.
TEST_F(Profile_Read, CountBeyondTheFrameStopsAtItsEnd) {
  Nb_Gates = 1000;
  Start(40, 1019);
  for (int p = 0; p < 30; ++p) TFrame{static_cast<std::size_t>(p * 1005)}.Repeat(1000, p).U32(p).Bytes({0});
  Reader_Returns(1);  // a whole read first: failures are logged once until one succeeds
  ASSERT_EQ(1, Run_Applic::Get_Data_Profile());
  Log.clear();
  Reader_Returns(200);
  EXPECT_EQ(30, Run_Applic::Get_Data_Profile());
  EXPECT_EQ(Record_No(30, 1019), Ptr_Mem_Pro);
  EXPECT_EQ(29, Record_No(30, 1019)[5]);
  EXPECT_EQ(0xA5, *Record_No(31, 1019));
  EXPECT_TRUE(Profiles_Completed);
  EXPECT_EQ(1u, Log.size());
}

// A sound-speed section takes the frame's 1000 bytes (count, then the measures)
// but only the record's room: 10 gates hold the count and 4 measures.
TEST_F(Profile_Read, SoundSpeedMeasuresKeepTheRecordSize) {
  Kel_Model = 5000;
  Measured_Data = 4;
  Sound_Speed_Mode_Fct = 3;
  Nb_Gates = 10;
  Start(2, 29);
  TFrame f;
  f.Bytes({6, 0});
  for (int v = 1; v <= 6; ++v) f.Bytes({0xC8, 5});  // 1480 m/s
  f.n = 1000;
  f.U32(3).Bytes({0});
  Reader_Returns(1);
  ASSERT_EQ(1, Run_Applic::Get_Data_Profile());
  const std::vector<int> Expected{29, 0, 10, 0, 5, 4, 0, 0xC8, 5, 0xC8, 5, 0xC8, 5, 0xC8, 5,
                                  0,  0, 3,  0, 0, 0, 1, 0,    0, 0,    0, 1,    29, 0};
  EXPECT_EQ(Expected, Record_At(Ptr_Mem_Pro_Base));
  EXPECT_EQ(4, Sound_Speed_Nb_Measures);
  EXPECT_EQ(1480, Y(1, 4));
}

}  // namespace
}  // namespace Read_Test
