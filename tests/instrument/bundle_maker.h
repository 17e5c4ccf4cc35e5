// Test bundles: firmware bundles in the exact layout the program reads, built from
// synthetic DSP programs. Each program begins with a tag word that names its family
// and slot, so the virtual instrument's boot record shows which image was booted;
// each kernel begins with the same tag with its top bit set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Bundle_Maker {

using TBytes = std::vector<std::uint8_t>;

// Families by the model that uses them: 3010 (ADSP-21262), 4000 (ADSP-21488),
// 5000 (ADSP-21489).
std::uint32_t Tag_Of(int Model, int Slot);  // 0x4B50mmss: family and slot

struct TProgram {
  TBytes Kernel;   // 1536 bytes (256 instructions, completed with zero instructions)
  TBytes Program;  // an even number of 6-byte instructions, tag first
};
// A synthetic program of Instructions instructions (made even).
TProgram Synthetic_Program(int Model, int Slot, int Instructions);

// One image of the family (2148x: with a zero parameter area of the slot's size).
TBytes Image(int Model, int Slot, const TProgram& P);

// A bundle of images; identifier and filter blocks as given (the filter blocks are
// written for the 21262 family only).
struct TBundle_Spec {
  int Model = 3010;
  std::string Identifier = "ORVABIN_7.02.1";
  std::vector<TBytes> Images;
};
TBytes Make_Bundle(const TBundle_Spec& Spec);
// Every slot of the family with a synthetic program of Instructions instructions.
TBytes Make_Family_Bundle(int Model, int Instructions = 40);

// The text of filter block n (0..5): a JEDEC fuse map whose fuse F is Filter_Fuse(N, F);
// and the bundle's file name ("ORVA21262_7021.BIN").
std::string Filter_Text(int N);
char Filter_Fuse(int N, int F);
std::string File_Name(int Model);

// Offsets of the parts of a bundle of Model.
std::size_t Table_Offset(int Model);       // 3088 or 16
std::size_t Image_Area_Offset(int Model);  // 3172 or 100

void Put_U32(TBytes& B, std::size_t At, std::uint32_t V);
std::uint32_t Get_U32(const TBytes& B, std::size_t At);

}  // namespace Bundle_Maker
