// Reads a data file the program stored, the way "Get data file" reads it, writes the
// recording read back to a new file as the program's own store does, and compares
// the two byte for byte: equal files mean that what was stored reads back whole.
//
//   orva_bdd_check FILE.BDD WORK_DIR
//
// Prints "profiles=N blocks=B model=M first_ms=T0 last_ms=T1" and answers 0 when the
// file reads and writes back equal; 1 (with the cause on stderr) otherwise.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "files/Disk.h"
#include "files/Disk_Internal.h"
#include "files/Disk_Read.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "state/Uti.h"
#include "tests/blackbox/tool_env.h"

using namespace Orva_Data;

namespace {

std::vector<char> Read_All(const String& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

int Fail(const String& Why) {
  std::fprintf(stderr, "orva_bdd_check: %s\n", Why.c_str());
  return 1;
}

// The comment as the reader hands it to the memo, back into the memo's lines.
std::vector<String> Lines_Of(const String& Text) {
  std::vector<String> Lines;
  String Line;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') {
      Lines.push_back(Line);
      Line.clear();
      ++i;
    } else {
      Line += Text[i];
    }
  }
  if (!Line.empty()) Lines.push_back(Line);
  return Lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: orva_bdd_check FILE.BDD WORK_DIR");
  const String File = argv[1], Work = argv[2];
  const std::vector<char> Stored = Read_All(File);
  if (Stored.empty()) return Fail("cannot read " + File);

  String Comment;
  Tool_Env::Set_Up(Work, [&Comment] { return Lines_Of(Comment); });
  Disk::Read_Window.Set_Comments = [&Comment](const String& T) { Comment = T; };

  // A model 5000 in force, as the program runs without an instrument; the file
  // brings its own model.
  Kel_Model = Kel_Model_Simul = 5000;
  Nb_Max_Channels = 16;
  Nb_Max_Bytes_Tgc = 2048;
  Parameter::Size_Channel_Tables();
  Parameter::Set_Default_Parameters_Fct();
  Simul = true;

  Data_Read_Directory = ExtractFileDir(File);
  Last_Used_FileName = ExtractFileName(File);
  const int Read = Disk::Read_Measure(0);
  if (Read != 0) return Fail("reading " + File + " answered " + std::to_string(Read));
  double First = 0, Last = 0;
  int Profiles = 0;
  for (int b = 1; b <= Nb_Blocks_On_File; ++b) {
    const TBlock_Info& B = Block_Info[static_cast<std::size_t>(b)];
    Profiles += B.Nb_Profiles;
  }
  if (Ptr_Mem_Pro_Base != nullptr && Profiles > 0) {
    Ptr_Mem_Pro = Block_Info[1].Start_Address;
    First = Uti::Read_Time_Stamp(Ptr_Mem_Pro);
    Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, Block_Info[1].Nb_Profiles - 1);
    Last = Uti::Read_Time_Stamp(Ptr_Mem_Pro);
  }
  std::printf("profiles=%d blocks=%d model=%d first_ms=%.1f last_ms=%.1f\n", Profiles, Nb_Blocks_On_File, Kel_Model,
              First, Last);
  if (Profiles <= 0) return Fail("no profile in " + File);

  // Written again from what was read, as a store in playback writes it: once in
  // playback, the parameters of the file read are derived, and the display set-up
  // takes the gate depths from them.
  Cine_Mode = true;
  Parameter::Compute_Para();
  Disk::Detail::Depths_From_Parameters();
  Record_Format = 1;
  Data_Write_Directory = Work;
  Last_Used_FileName = "read_back.BDD";
  if (Disk::Record_Measure() != 0) return Fail("writing the recording read back failed");
  const std::vector<char> Again = Read_All(Work + "/read_back.BDD");
  if (Again != Stored) {
    std::size_t At = 0;
    while (At < Again.size() && At < Stored.size() && Again[At] == Stored[At]) ++At;
    return Fail("the recording read back differs from the file from byte " + std::to_string(At) + " (sizes " +
                std::to_string(Stored.size()) + " and " + std::to_string(Again.size()) + ")");
  }
  std::printf("read back equal: %zu bytes\n", Stored.size());
  return 0;
}
