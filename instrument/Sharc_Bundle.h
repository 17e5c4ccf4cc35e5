// Sharc_Bundle: the firmware bundle, the file beside the program that carries the
// DSP program images of one processor family, read once at start-up (a step of the
// engine's general initialisation) into Code_Buffer and Sharc_Ofs_Pgm.
//
// Layout (little-endian): 16 bytes identifier "ORVABIN_7.02.1" CR LF; ADSP-21262 only:
// six analog-filter blocks of 512 bytes; the offset table (20 u32, image k at that
// offset of the image area); u32 L, the length of the image area; the L bytes of
// images, image 0 at offset 0.
//   ADSP-21262 image (slots 0..6): 1536-byte kernel, u32 P program bytes, u32
//   destination word, P program bytes. Slot 0 is the holding kernel whose board
//   load (3 + 1544 + P bytes) must fit the board's 4096-byte FIFO.
//   ADSP-21488 (slots 0..3) and ADSP-21489 (slots 0..1) image: u32 S, then S bytes of
//   MPSSE stream ending in the parameter area of W words (W per slot below).
//
// Everything is checked against the file and Code_Buffer before use: the identifier,
// the length of every part, L against Code_Buffer and the file, image 0 at offset 0,
// and each image of the family inside the image area with its own length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "state/Orva_Data.h"

namespace Sharc_Bundle {

inline constexpr const char* Bundle_Identifier = "ORVABIN_7.02.1";
constexpr int Identifier_Size = 16;
constexpr int Filter_Blocks_Size = 3072;  // six blocks of 512 bytes (ADSP-21262)
constexpr int Offset_Table_Size = 80;
constexpr int Kernel_Size = 1536;
constexpr int Image_21262_Head = 1544;   // kernel, P, destination word
constexpr int Image_2148x_Min = 1552;    // S of an image without program or parameters
constexpr int Board_FiFo_Size = 4096;

// Image slots of a model's processor family (0 for a model without bundle).
int Slot_Count(int Model);
// Parameter-area words of a slot of a model 4000 or 5000 image (0 otherwise).
int Parameter_Words(int Model, int Slot);

enum TBundle_Verdict {
  Bundle_Ok,
  Bundle_Missing,    // missing, unreadable or shorter than its own layout
  Bundle_Incorrect,  // wrong identifier, or parts that do not fit each other or Code_Buffer
};

// A checked bundle; the pointers point into the bytes given to Parse_Bundle.
struct TBundle_Content {
  const std::uint8_t* Filters = nullptr;  // 3072 bytes, ADSP-21262 only
  std::array<std::uint32_t, 20> Ofs{};
  std::uint32_t L = 0;
  const std::uint8_t* Images = nullptr;   // L bytes
};

// Checks the Size bytes at Data as the bundle of Model. Models without a bundle
// (other numbers) only check the identifier.
TBundle_Verdict Parse_Bundle(const std::uint8_t* Data, std::size_t Size, int Model, TBundle_Content& Out);

// Reads the bundle named Orva_Bin_File_Name beside the program (name found whatever
// its case) for Kel_Model, and on Bundle_Ok fills Ispac_All_Filters_Bin_Table (ADSP-21262),
// Sharc_Ofs_Pgm and Code_Buffer; otherwise leaves them as they were. An empty name
// (simulation) reads nothing and is Bundle_Ok. Shows and logs nothing.
TBundle_Verdict Load_Firmware_Bundle();

// The start-up step: nothing when Orva_Bin_File_Name is empty (simulation); else
// reads the bundle of Kel_Model beside the program (name found whatever its case)
// into Ispac_All_Filters_Bin_Table, Sharc_Ofs_Pgm and Code_Buffer and returns 0.
// A missing or short file shows "The File <name> is missing ...", a wrong or
// inconsistent one "Incorrect <name> file" (title "Fatal error", button "Exit"), logs
// -25 and returns -25 with the tables as they were.
int Read_Firmware_Bundle();

}  // namespace Sharc_Bundle
