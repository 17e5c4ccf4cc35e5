#include "platform/d2xx/Virtual_Instrument.h"

#include <algorithm>
#include <cmath>

#include "platform/win/Windows.h"

namespace D2xx {

namespace {
constexpr std::uint32_t kDestination_Base = 0x80180;  // first program word of the DSP
constexpr std::size_t kKernel = 1536;
constexpr std::size_t kFifo_Size = 4096;
constexpr std::size_t kProgram_Memory = 256 * 1024;

std::uint32_t U32(const TBytes& B, std::size_t At) {
  return B[At] | B[At + 1] << 8 | B[At + 2] << 16 | static_cast<std::uint32_t>(B[At + 3]) << 24;
}

std::vector<std::uint32_t> Words(const TBytes& B, std::size_t From) {
  std::vector<std::uint32_t> W;
  for (std::size_t i = From; i + 4 <= B.size(); i += 4) W.push_back(U32(B, i));
  return W;
}
}  // namespace

void TDsp_Silence::Fall_Silent(int Ms) {
  FSilent_Until = MonotonicNanoseconds() + static_cast<std::int64_t>(std::max(Ms, 0)) * 1'000'000;
}

bool TDsp_Silence::Silent() const { return MonotonicNanoseconds() < FSilent_Until; }

std::uint32_t TDsp_Boot::Tag() const { return Program.size() >= 4 ? U32(Program, 0) : 0; }

// ---------------------------------------------------------------------------
// What a program's table tells about its results

namespace {
int Word(const std::vector<std::uint32_t>& W, std::size_t i) {
  return i < W.size() ? static_cast<int>(W[i]) : 0;
}
bool Dual(int Aliasing_Word) { return (Aliasing_Word & 13) == 1; }
void Put_U32(TBytes& B, std::size_t At, std::uint32_t V) {
  for (int i = 0; i < 4; ++i) B[At + i] = static_cast<std::uint8_t>(V >> (8 * i));
}
void Pad_To(TBytes& B, std::size_t M) { B.resize((B.size() + M - 1) / M * M, 0); }
}  // namespace

void Doppler_Channel_21262(const std::vector<std::uint32_t>& W, int C, TDsp_Setup& S) {
  const std::size_t B = 24 * static_cast<std::size_t>(C - 1);
  S.Channel = C;
  S.Nb_Gates = Word(W, B + 3), S.Nprf = Word(W, B + 7), S.Measured_Data = Word(W, B + 11);
  S.Dual_Prf = Dual(Word(W, B + 22));
  // Word 20 is the multiplexer word: bit 1 running, bit 30 simultaneous, channel k
  // included with bit 3 + k; word 21 the channel's profiles per multiplexer step.
  const int Mpx = Word(W, 20);
  S.Mpx_Profiles = (Mpx & 2) && !(Mpx & (1 << 30)) ? std::max(Word(W, B + 21), 1) : 0;
  S.Mpx_Included = (Mpx >> 4) & 0x3FF;
}

void Doppler_Channel_2148x(const std::vector<std::uint32_t>& W, int C, TDsp_Setup& S) {
  S.Channel = C;
  if (S.Family == 21488) {
    // Four-word groups, one word per channel 1..4.
    const std::size_t c = static_cast<std::size_t>(std::clamp(C, 1, 4) - 1);
    S.Nprf = Word(W, 36 + c), S.Nb_Gates = Word(W, 56 + c), S.Measured_Data = Word(W, 68 + c);
    S.Dual_Prf = Dual(Word(W, 20 + c));
    S.Iq_One_Emission = (static_cast<std::uint32_t>(Word(W, 12 + c)) & (3u << 27)) != 0;
    S.Fft_Points = Word(W, 80 + c) & 0xFFF;
    const int Mpx = Word(W, 0);
    S.Mpx_Profiles = (Mpx & 2) && !(Mpx & 4) && !(Mpx & (1 << 30)) ? std::max(Word(W, 76 + c), 1) : 0;
    S.Mpx_Included = (Mpx >> 4) & 0xF;
  } else {
    // Head of 16 words, then groups of 16 words, one word per channel 1..16.
    const std::size_t c = static_cast<std::size_t>(std::clamp(C, 1, 16) - 1);
    auto Group = [&](std::size_t g) { return Word(W, 16 + 16 * g + c); };
    S.Nprf = Group(3), S.Nb_Gates = Group(8), S.Measured_Data = Group(11), S.Dual_Prf = Dual(Group(19));
    // Gain profiles: one gain cell per 680/160 samples of the gates' span (gates x
    // (skipped samples + 1)), rounded half to even.
    const double Span = static_cast<double>(std::max(S.Nb_Gates, 0)) * (std::max(Group(4), 0) + 1.0);
    S.Tgc_Cells = S.Measured_Data == 34 || S.Measured_Data == 35
                      ? static_cast<int>(std::min(std::nearbyint(Span * 160.0 / 680.0), 65535.0))
                      : 0;
    S.Iq_Emissions_Only = (static_cast<std::uint32_t>(Word(W, 15)) & 0x80000000u) != 0;
    S.Fft_Points = Group(20) & 0xFFF;
    const int Mpx = Word(W, 2);
    S.Mpx_Profiles = (Mpx & 2) && !(Mpx & 4) ? std::max(Group(17), 1) : 0;
    S.Mpx_Included = Word(W, 3) & 0xFFFF;
  }
}

int Next_Included_Channel(int C, int Included, int Channels) {
  int N = C;
  for (int k = 0; k < Channels; ++k) {
    N = N % Channels + 1;
    if (Included & (1 << (N - 1))) return N;
  }
  return C;
}

TDsp_Setup Decode_Setup(int Family, const TDsp_Boot& Boot) {
  TDsp_Setup S;
  S.Family = Family;
  const std::uint32_t Tag = Boot.Tag();
  if ((Tag >> 16) == 0x4B50) S.Slot = static_cast<int>(Tag & 0xFF);
  const auto& W = Boot.Parameters;
  if (Family == 21262) {
    // Table words counted from 1: word k at W[k - 1].
    auto Wd = [&](int k) { return Word(W, static_cast<std::size_t>(k - 1)); };
    if (S.Slot == 3) {  // gate spectrum
      S.Nb_Gates = Wd(4), S.Nprf = Wd(8), S.Measured_Data = Wd(12);
    } else if (S.Slot == 4) {  // sound speed
      S.Nb_Gates = Wd(5), S.Measured_Data = 4;
    } else if (S.Slot == 5) {  // multi-dimensional
      S.Nb_Gates = Wd(4), S.Nprf = Wd(8), S.Measured_Data = Wd(16), S.Dual_Prf = Dual(Wd(29));
    } else if (W.size() >= 24 && W.size() % 24 == 0) {  // Doppler: one block per channel
      const int Blocks = static_cast<int>(W.size() / 24);
      // Word 20 is the multiplexer word: the current channel in bits 16..19 or, while
      // the multiplexer runs, the multiplexer mode (first channel minus 1 there).
      const int Mpx = Word(W, 20);
      int C = ((Mpx >> 16) & 15) + ((Mpx & 6) ? 1 : 0);
      if (C < 1 || C > Blocks) C = 1;
      Doppler_Channel_21262(W, C, S);
    }
  } else if (Family == 21488) {
    if (W.size() == 544) {  // sound speed: the current channel's block
      S.Channel = Word(W, 0), S.Nb_Gates = Word(W, 18), S.Measured_Data = Word(W, 22);
    } else {
      // Word 0: the multiplexer word (current channel in bits 16..19) or, while the
      // multiplexer runs, the multiplexer mode (first channel in bits 16..19).
      const int Mpx = Word(W, 0);
      const int Included = (Mpx >> 4) & 0xF;
      int C = ((Mpx >> 16) & 15) + ((Mpx & 6) ? 1 : 0);
      if ((Mpx & 2) && (Mpx & (1 << 30)) && Included) {
        C = 1;  // simultaneous: the cycle starts with the lowest included channel
        while (!(Included & (1 << (C - 1)))) ++C;
      }
      if (C < 1 || C > 4) C = 1;
      Doppler_Channel_2148x(W, C, S);
      if ((Mpx & 2) && (Mpx & (1 << 30))) S.Mpx_Simultaneous = Included ? Included : 1 << (C - 1);
    }
  } else if (Family == 21489) {
    int C = Word(W, 14);
    if (C < 1 || C > 16) C = 1;
    Doppler_Channel_2148x(W, C, S);
    if ((Word(W, 0) & 15) == 1) {
      // The group's channels from its first one: the word of the group, bits 0..1.
      const int Group = (C - 1) / 4;
      S.Group_Size = (Word(W, 4 + static_cast<std::size_t>(Group)) & 3) + 1;
      S.Channel = Group * 4 + 1;
    }
  }
  return S;
}

int Dsp_Profile_Bytes(const TDsp_Setup& S) {
  const long long N = std::max(S.Nb_Gates, 0), Nprf = std::max(S.Nprf, 0);
  const int Md = S.Measured_Data;
  const int Twice = S.Dual_Prf ? 2 : 1;
  long long D = N;
  if (Md == 29) {
    if (S.Family == 21489 && S.Iq_Emissions_Only)
      D = 4 * Nprf;
    else if (S.Family == 21488 && S.Iq_One_Emission)
      D = 4 * N;
    else
      D = 4 * N * Nprf;
  } else if (Md == 30 || Md == 31 || (Md >= 40 && Md <= 43))
    D = 2 * N * Twice;
  else if (Md >= 60 && Md <= 63)
    D = 3 * N * Twice;
  else if (Md == 32)
    D = N + (S.Fft_Points > 0 ? S.Fft_Points : Nprf);
  else if (Md == 34 || Md == 35)
    D = N + (S.Family == 21489 ? std::max(S.Tgc_Cells, 0) : 0);
  else if (Md != 4 && Md != 6)
    D = N * Twice;
  D *= std::clamp(S.Group_Size, 1, 4);
  if (S.Family == 21262) D += D % 2 + 6;
  else D += Md == 29 ? 20 : 5;
  return static_cast<int>(std::min<long long>(D, 1 << 24));
}

TBytes Pattern_Profile(const TDsp_Setup& Setup, int Profile_No) {
  TBytes P(static_cast<std::size_t>(Dsp_Profile_Bytes(Setup)));
  for (std::size_t i = 0; i < P.size(); ++i) P[i] = static_cast<std::uint8_t>(Profile_No * 7 + i);
  if (Setup.Measured_Data == 29 && Setup.Family != 21262) {
    // Raw IQ of models 4000 and 5000: the samples, then 20 bytes without a time.
    if (P.size() >= 20) std::fill(P.end() - 20, P.end(), 0);
    return P;
  }
  // time stamp and status byte at the end (21262: a free byte between them)
  const std::size_t Tail = Setup.Family == 21262 ? 6 : 5;
  if (P.size() >= Tail) {
    Put_U32(P, P.size() - Tail, static_cast<std::uint32_t>(Profile_No) * 10);
    P.back() = 0;
  }
  return P;
}

// ---------------------------------------------------------------------------
// Board of models 3000 and 3010

TVirtual_Board::TVirtual_Board(std::string Serial, std::string Description)
    : TVirtual_Device(std::move(Serial), std::move(Description), 0x04036001) {
  Setup.Family = 21262;
}

std::vector<std::uint8_t> TVirtual_Board::Message_Codes() const {
  std::vector<std::uint8_t> C;
  for (const auto& M : Messages) C.push_back(M[0]);
  return C;
}

void TVirtual_Board::On_Write(const std::uint8_t* P, std::size_t N) {
  FIn.insert(FIn.end(), P, P + N);
  Parse();
}

void TVirtual_Board::On_Reset() {
  TVirtual_Device::On_Reset();
  FIn.clear();
}

void TVirtual_Board::On_Purge(DWORD Mask) {
  TVirtual_Device::On_Purge(Mask);
  if (Mask & FT_PURGE_TX) FIn.clear();
}

std::size_t TVirtual_Board::Message_Length() const {
  const std::size_t Have = FIn.size();
  switch (FIn[0]) {
    case 12: case 13: case 19: return 1;
    case 4: case 9: case 11: return Have >= 2 ? 2 : 0;
    case 1: case 7: case 18: return Have >= 3 ? 3 : 0;
    case 3: case 6: case 15: return Have >= 4 ? 4 : 0;
    case 17: return Have >= 28 ? 28 : 0;
    case 5: {
      if (Have < 3) return 0;
      const std::size_t L = 3 + (FIn[1] | FIn[2] << 8);
      return Have >= L ? L : 0;
    }
    case 16: {
      if (Have < 8) return 0;
      const std::size_t L = 8 + (FIn[4] | FIn[5] << 8);
      return Have >= L ? L : 0;
    }
    default: return 1;  // unknown code: dropped
  }
}

void TVirtual_Board::Parse() {
  while (!FIn.empty()) {
    const std::size_t L = Message_Length();
    if (L == 0) return;
    TBytes M(FIn.begin(), FIn.begin() + static_cast<std::ptrdiff_t>(L));
    FIn.erase(FIn.begin(), FIn.begin() + static_cast<std::ptrdiff_t>(L));
    if (Keep_Log) Messages.push_back(M);
    Execute(M);
  }
}

bool TResult_Trail::Taken(std::uint64_t At) const {
  if (At >= FGone) return false;
  for (const auto& [From, To] : FDropped)
    if (At >= From && At < To) return false;
  return true;
}

void TResult_Trail::On_Dropped(std::size_t N) {
  if (N == 0) return;
  FDropped.emplace_back(FGone, FGone + N);
  FGone += N;
}

void TVirtual_Board::Set_Port_A(std::uint8_t V) {
  const bool Was_Held = FPort_A & 1;
  FPort_A = V;
  if (V & 2) FRow_Selected = false;  // PLD interface disabled
  if (!Was_Held && (V & 1)) {
    // The DSP goes into reset: what its program left in the result FIFO is dropped,
    // so the next program's results are not read behind the old ones.
    Trail.On_Dropped(FResult.size());
    FResult.clear();
    FStream_Block = 0;
  }
  if (Was_Held && !(V & 1)) Boot_From_Fifo();
}

bool TVirtual_Board::Measuring() const {
  if (Dsp_Held() || FBoot.Count == 0 || FBoot.Error) return false;
  // The holding kernel, the fixed-frequency program and the parameter-change
  // program deliver no profiles.
  return Setup.Slot != 0 && Setup.Slot != 1 && Setup.Slot != 6;
}

void TVirtual_Board::Boot_From_Fifo() {
  ++FBoot.Count;
  FStarted = FProduced;
  FBoot.Error = false;
  const TBytes F = std::move(FFifo);
  FFifo.clear();
  if (F.size() < kKernel + 8) {
    FBoot.Error = true;
    return;
  }
  const std::uint32_t N = U32(F, kKernel);
  const std::uint32_t Dest = U32(F, kKernel + 4);
  const std::uint64_t At = (static_cast<std::uint64_t>(Dest) - kDestination_Base) * 4;
  if (Dest < kDestination_Base || kKernel + 8 + static_cast<std::uint64_t>(N) > F.size() ||
      At + N > kProgram_Memory) {
    FBoot.Error = true;
    return;
  }
  FBoot.Kernel.assign(F.begin(), F.begin() + kKernel);
  if (FBoot.Program.size() < At + N) FBoot.Program.resize(At + N);
  std::copy_n(F.begin() + kKernel + 8, N, FBoot.Program.begin() + static_cast<std::ptrdiff_t>(At));
  FBoot.Parameters = Words(F, kKernel + 8 + N);
  Setup = Decode_Setup(21262, FBoot);
  FMpx_Count = 0;
  FMpx_Waiting = false;
}

void TVirtual_Board::Send_Block() {
  const std::size_t N = FStream_Block;
  TBytes A(N, 0);
  const std::size_t Have = std::min(N, FResult.size());
  std::copy_n(FResult.begin(), Have, A.begin());
  FResult.erase(FResult.begin(), FResult.begin() + static_cast<std::ptrdiff_t>(Have));
  Trail.On_Taken(Have);
  A.push_back(static_cast<std::uint8_t>((FPort_B & ~0x20) | (FResult.empty() ? 0 : 0x20)));
  Answer(A);
}

void TVirtual_Board::On_Read(std::size_t Wanted) {
  // The board goes on sending whole blocks while results wait.
  while (FStream_Block > 0 && Pending_Bytes() < Wanted && FResult.size() >= FStream_Block) Send_Block();
}

void TVirtual_Board::Run_Program(const TDsp_Setup& S) {
  FPort_A &= ~1;
  ++FBoot.Count;
  FStarted = FProduced;
  FBoot.Error = false;
  Setup = S;
  FMpx_Count = 0;
  FMpx_Waiting = false;
}

void TVirtual_Board::Produce(int Count) {
  if (!Measuring() || Silent()) return;
  for (int i = 0; i < Count && !FMpx_Waiting; ++i) {
    TBytes P = Producer(Setup, Clock_No(FProduced++));
    const int Channel = Setup.Channel;
    if (Setup.Mpx_Profiles > 0 && ++FMpx_Count >= Setup.Mpx_Profiles) {
      // The last profile of the channel's run asks for the next channel (status bit
      // 1); the program goes on with the next included channel's block once the host
      // has switched the front end to it and started the acquisition again (the
      // execute register with bit 10). Until then it makes no profile, so that a read
      // never finds profiles of two channels, of two sizes, in the FIFO.
      FMpx_Count = 0;
      if (!P.empty()) P.back() |= 2;
      const auto& W = FBoot.Parameters;
      const int Blocks = static_cast<int>(W.size() / 24);
      Doppler_Channel_21262(W, Next_Included_Channel(Setup.Channel, Setup.Mpx_Included, Blocks), Setup);
      FMpx_Waiting = true;
    }
    if (On_The_Way) On_The_Way(Channel, P);
    // Raw IQ: the frame fills the 512-byte blocks the host reads.
    if (Setup.Measured_Data == 29) P.resize((P.size() / 512 + 1) * 512, 0);
    Queue_Result(P);
  }
}

void TVirtual_Board::Execute(const TBytes& M) {
  FStream_Block = 0;  // any message ends a result read
  switch (M[0]) {
    case 1:  // board reset: ports, empty FIFOs
      FFifo.clear();
      Trail.On_Dropped(FResult.size());
    FResult.clear();
      FPort_B = M[2];
      Set_Port_A(M[1]);
      Answer({FPort_A, FPort_B});
      break;
    case 3:
      if (M[1] == 0)
        Set_Port_A(M[2]);
      else
        FPort_B = M[2];
      if (M[3] == 1) Answer({M[1] == 0 ? FPort_A : FPort_B});
      break;
    case 4: Answer({static_cast<std::uint8_t>(FResult.empty() ? 0 : 0x20)}); break;
    case 5: {
      const std::size_t N = M.size() - 3;
      const bool Ok = !Refuse_Load && FFifo.size() + N <= kFifo_Size;
      if (Ok) FFifo.insert(FFifo.end(), M.begin() + 3, M.end());
      Answer({static_cast<std::uint8_t>(Ok ? 1 : 0)});
      break;
    }
    case 6:  // first block now, the next ones as the host reads on
      FStream_Block = M[1] | M[2] << 8;
      Send_Block();
      break;
    case 7:  // latch MODE and data-in; with both low the loaded instruction executes
      FPort_B = M[2];
      FPort_A = (FPort_A & ~4) | (M[1] & 4);
      if (!(M[1] & 4) && !(M[2] & 0x10) && FInstruction == 17) FRow_Selected = true;
      break;
    case 9: {
      const std::size_t N = M[1];
      TBytes A(N, 0xFF);
      const bool Enabled = !(FPort_A & 2);
      if (Enabled && FInstruction == 2 && FRow_Selected)
        for (std::size_t i = 0; i < N && FShift_Pos < Signature.size(); ++i) A[i] = Signature[FShift_Pos++];
      Answer(A);
      break;
    }
    case 11:
      FInstruction = M[1];
      FShift_Pos = 0;
      break;
    case 12: case 13: break;
    case 15:
      if (M[1] == 8) {
        FExec = static_cast<std::uint16_t>(M[2] | M[3] << 8);
        if (FExec & 0x400) FMpx_Waiting = false;  // the acquisition starts (again)
      }
      break;
    case 16: {
      const std::size_t Count = M[4] | M[5] << 8;
      if (!Refuse_Load) FTgc[M[2] & 15].assign(M.begin() + 8, M.begin() + 8 + static_cast<std::ptrdiff_t>(Count));
      Answer({static_cast<std::uint8_t>(Refuse_Load ? 0 : 1)});
      break;
    }
    case 17: {  // 8, 96 fuses of row A in 12 bytes, 96 fuses of row B in 12 bytes
      const bool Ok = !Refuse_Load && M[1] == 8 && M[2] == 96 && M[15] == 96;
      if (Ok) FFilter_Rows.assign(M.begin() + 3, M.begin() + 15), FFilter_Rows.insert(FFilter_Rows.end(), M.begin() + 16, M.end());
      Answer({static_cast<std::uint8_t>(Ok ? 1 : 0)});
      break;
    }
    case 18: FGain = M[2]; break;
    case 19: Answer({Version_Byte}); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// FT2232H interface A of models 4000 and 5000

TVirtual_Bridge_A::TVirtual_Bridge_A(std::string Serial, std::string Description)
    : TVirtual_Device(std::move(Serial), std::move(Description), 0x04036010),
      Family(this->Description().find("5000") != std::string::npos ? 21489 : 21488) {
  Setup.Family = Family;
}

void TVirtual_Bridge_A::On_Bit_Mode(UCHAR, UCHAR Mode) {
  FMode = Mode;
  FIn.clear();
}

void TVirtual_Bridge_A::On_Reset() {
  TVirtual_Device::On_Reset();
  FIn.clear();
}

void TVirtual_Bridge_A::On_Replug() {
  TVirtual_Device::On_Replug();
  FIn.clear();
  FMode = FT_BITMODE_RESET;
  FDiv5 = true;
  FAdaptive = FThree_Phase = FLoopback = false;
}

std::uint8_t TVirtual_Bridge_A::Low_Pins() const {
  const std::uint8_t Ready = FResult.empty() ? 0x40 : 0;  // data ready is active low
  return static_cast<std::uint8_t>((FLow & FLow_Dir) | (Ready & ~FLow_Dir));
}

void TVirtual_Bridge_A::Set_Low(std::uint8_t V, std::uint8_t Dir) {
  const std::uint8_t Old = FLow & FLow_Dir;
  FLow = V;
  FLow_Dir = Dir;
  if (Keep_Log) FLow_History.push_back(V);
  const std::uint8_t New = V & Dir;
  if (!(New & 0x10)) {  // DSP in reset: its program and the results it had not sent are gone
    FBooting = false;
    FRunning = false;
    FStream.clear();
    Trail.On_Dropped(FResult.size());
    FResult.clear();
  } else if (!(Old & 0x10)) {  // reset released: the DSP waits for its boot stream
    FBooting = true;
    FStream.clear();
  }
  if (FBooting && !(Old & 0x08) && (New & 0x08) && !FStream.empty()) End_Of_Stream();
}

void TVirtual_Bridge_A::End_Of_Stream() {
  FBooting = false;
  ++FBoot.Count;
  FStarted = FProduced;
  FBoot.Error = false;
  const TBytes S = std::move(FStream);
  FStream.clear();
  if (S.size() < kKernel + 4) {
    FBoot.Error = true;
    return;
  }
  const std::uint32_t P = U32(S, kKernel);
  if (kKernel + 4 + static_cast<std::uint64_t>(P) > S.size()) {
    FBoot.Error = true;
    return;
  }
  FBoot.Kernel.assign(S.begin(), S.begin() + kKernel);
  FBoot.Program.assign(S.begin() + kKernel + 4, S.begin() + kKernel + 4 + P);
  FBoot.Parameters = Words(S, kKernel + 4 + P);
  Setup = Decode_Setup(Family, FBoot);
  FRunning = true;
  FMpx_Count = 0;
}

bool TVirtual_Bridge_A::Measuring() const { return FRunning && !FBooting && !FBoot.Error && (FLow & FLow_Dir & 0x10); }

void TVirtual_Bridge_A::Run_Program(const TDsp_Setup& S) {
  Set_Low(static_cast<std::uint8_t>(FLow | 0x18), static_cast<std::uint8_t>(FLow_Dir | 0x18));
  FBooting = false;
  FBoot.Error = false;
  ++FBoot.Count;
  FStarted = FProduced;
  FRunning = true;
  Setup = S;
  FMpx_Count = 0;
}

void TVirtual_Bridge_A::Step_Multiplexer(TBytes& Profile) {
  if (Setup.Mpx_Profiles <= 0 || ++FMpx_Count < Setup.Mpx_Profiles) return;
  FMpx_Count = 0;
  if (!Profile.empty()) Profile.back() |= 2;
  const int Channels = Family == 21489 ? 16 : 4;
  Doppler_Channel_2148x(FBoot.Parameters, Next_Included_Channel(Setup.Channel, Setup.Mpx_Included, Channels), Setup);
}

TBytes TVirtual_Bridge_A::Batch(int Count) {
  TBytes Data;
  const TDsp_Setup Kept = Setup;
  const int Kept_Count = FMpx_Count;
  for (int i = 0; i < Count; ++i) {
    if (Setup.Mpx_Simultaneous) {
      // One profile per included channel, each with its channel's set-up.
      for (int C = 1; C <= 4; ++C) {
        if (!(Setup.Mpx_Simultaneous & (1 << (C - 1)))) continue;
        TDsp_Setup Ch = Setup;
        Doppler_Channel_2148x(FBoot.Parameters, C, Ch);
        // Each profile of the cycle is followed by the next included channel's: its
        // status asks for that channel (bit 1), the cycle's last for the first one.
        TBytes P = Producer(Ch, Clock_No(FProduced + i));
        if (!P.empty()) P.back() |= 2;
        if (On_The_Way) On_The_Way(C, P);
        Data.insert(Data.end(), P.begin(), P.end());
      }
      continue;
    }
    TBytes P = Producer(Setup, Clock_No(FProduced + i));
    const int Channel = Setup.Channel;
    Step_Multiplexer(P);
    if (On_The_Way) On_The_Way(Channel, P);
    Data.insert(Data.end(), P.begin(), P.end());
  }
  // Batch only tells what Produce sends: the multiplexer goes on only when it does.
  Setup = Kept;
  FMpx_Count = Kept_Count;
  const bool IQ = Setup.Measured_Data == 29;
  const auto C = static_cast<std::uint8_t>(Count & 0xFF);
  TBytes B;
  std::size_t Pad = 16;
  if (Family == 21489 && IQ) {
    B = {C, static_cast<std::uint8_t>((Count >> 8) & 0xFF), 0, 0, 0, 0, 0, 0};
    Pad = 64;
  } else if (Family == 21489 && (Setup.Measured_Data == 34 || Setup.Measured_Data == 35)) {
    B = {static_cast<std::uint8_t>(Setup.Tgc_Cells & 0xFF), static_cast<std::uint8_t>((Setup.Tgc_Cells >> 8) & 0xFF)};
  } else if (Family == 21489) {
    B = {C, 0};
  } else {
    B = IQ ? TBytes{C, 0, 0, 0} : TBytes{C};
  }
  B.insert(B.end(), Data.begin(), Data.end());
  Pad_To(B, Pad);
  return B;
}

void TVirtual_Bridge_A::Produce(int Count) {
  if (!Measuring() || Silent()) return;
  Queue_Result(Batch(Count));
  // The multiplexer's steps of the batch, now that it is sent.
  for (int i = 0; i < Count && !Setup.Mpx_Simultaneous; ++i) {
    TBytes None;
    Step_Multiplexer(None);
  }
  FProduced += Count;
}

void TVirtual_Bridge_A::Produce_Error(int Code) {
  // The head alone: the host reads nothing more after an error.
  Queue_Result({0, static_cast<std::uint8_t>(Code), 0, 0});
}

void TVirtual_Bridge_A::On_Write(const std::uint8_t* P, std::size_t N) {
  if (FMode != FT_BITMODE_MPSSE) return;
  FIn.insert(FIn.end(), P, P + N);
  std::size_t i = 0;
  while (i < FIn.size()) {
    const std::uint8_t C = FIn[i];
    const std::size_t Have = FIn.size() - i;
    std::size_t Used = 1;
    switch (C) {
      case 0x80: case 0x82: case 0x86:
        if (Have < 3) goto wait_more;
        Used = 3;
        if (C == 0x80) Set_Low(FIn[i + 1], FIn[i + 2]);
        if (C == 0x82) {
          FHigh = FIn[i + 1];
          FHigh_Dir = FIn[i + 2];
        }
        if (C == 0x86) FDivisor = static_cast<std::uint16_t>(FIn[i + 1] | FIn[i + 2] << 8);
        break;
      case 0x81: Answer({Low_Pins()}); break;
      case 0x83: Answer({static_cast<std::uint8_t>(FHigh & FHigh_Dir)}); break;
      case 0x8A: FDiv5 = false; break;
      case 0x8B: FDiv5 = true; break;
      case 0x96: FAdaptive = true; break;
      case 0x97: FAdaptive = false; break;
      case 0x8C: FThree_Phase = true; break;
      case 0x8D: FThree_Phase = false; break;
      case 0x84: FLoopback = true; break;
      case 0x85: FLoopback = false; break;
      case 0x87: break;  // send immediate
      case 0x19: {
        if (Have < 3) goto wait_more;
        const std::size_t L = (FIn[i + 1] | FIn[i + 2] << 8) + 1u;
        if (Have < 3 + L) goto wait_more;
        Used = 3 + L;
        if (FBooting && !(FLow & FLow_Dir & 0x08))
          FStream.insert(FStream.end(), FIn.begin() + static_cast<std::ptrdiff_t>(i + 3),
                         FIn.begin() + static_cast<std::ptrdiff_t>(i + 3 + L));
        break;
      }
      case 0x28: {
        if (Have < 3) goto wait_more;
        Used = 3;
        const std::size_t L = (FIn[i + 1] | FIn[i + 2] << 8) + 1u;
        TBytes A(L, 0);
        const std::size_t Got = std::min(L, FResult.size());
        std::copy_n(FResult.begin(), Got, A.begin());
        FResult.erase(FResult.begin(), FResult.begin() + static_cast<std::ptrdiff_t>(Got));
        Trail.On_Taken(Got);
        Answer(A);
        break;
      }
      default:  // bad command: FA and the command
        Answer({0xFA, static_cast<std::uint8_t>(Wrong_Bad_Command_Echo ? C ^ 0xFF : C)});
        break;
    }
    i += Used;
  }
wait_more:
  FIn.erase(FIn.begin(), FIn.begin() + static_cast<std::ptrdiff_t>(i));
}

TVirtual_Bridge::TVirtual_Bridge(const std::string& Serial, const std::string& Description)
    : A(std::make_shared<TVirtual_Bridge_A>(Serial + "A", Description + " A")),
      B(std::make_shared<TVirtual_Device>(Serial + "B", Description + " B")) {}

void TVirtual_Bridge::Plug_Into(TVirtual_D2xx& Bus) const {
  Bus.Plug(A);
  Bus.Plug(B);
}

}  // namespace D2xx
