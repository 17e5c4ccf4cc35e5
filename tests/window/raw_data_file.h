// A raw-data (IQ) file as the program writes it, read byte by byte: the 16-byte
// identifier, then from the records' offset of the model's layout the depth records
// and the acquisition's records, each whole (leading length to closing length).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "files/Disk_Probe.h"
#include "state/Profile_Record.h"

struct TRaw_Data_File {
  std::string Identifier;                       // the first 16 bytes
  std::vector<int> Depth_Sections;              // byte count of each depth record's section
  std::vector<std::vector<std::uint8_t>> Records;  // the other records, whole
  bool Whole = false;                           // the records end where the file ends

  // Model: the instrument the file was written for (its channel count fixes the layout).
  TRaw_Data_File(const std::string& Path, int Model) {
    std::ifstream In(Path, std::ios::binary);
    const std::vector<std::uint8_t> B((std::istreambuf_iterator<char>(In)), {});
    if (B.size() < 16) return;
    Identifier.assign(B.begin(), B.begin() + 16);
    std::size_t At = static_cast<std::size_t>(Disk_uti::Bdd_Layout(7021, Disk_uti::Model_Channels(Model)).Records_Ofs);
    while (At + 5 <= B.size()) {
      const std::size_t L = Profile_Record::Get_U16(&B[At]);
      if (L < 19 || At + L > B.size()) return;
      if (Disk_uti::Is_Depth_Type(B[At + 4]))
        Depth_Sections.push_back(Profile_Record::Get_U16(&B[At + 2]));
      else
        Records.emplace_back(B.begin() + static_cast<std::ptrdiff_t>(At), B.begin() + static_cast<std::ptrdiff_t>(At + L));
      At += L;
    }
    Whole = At == B.size();
  }
};
