// A disk that takes no more than a given number of bytes per file, for the life of
// the object: a file-size limit (RLIMIT_FSIZE, with SIGXFSZ ignored so that a write
// beyond it fails with EFBIG) stands for a full disk.
#pragma once

#include <sys/resource.h>

#include <csignal>

class TFile_Size_Limit {
 public:
  explicit TFile_Size_Limit(rlim_t Bytes) {
    Old_Handler = std::signal(SIGXFSZ, SIG_IGN);
    Ok = getrlimit(RLIMIT_FSIZE, &Old) == 0;
    rlimit Small = Old;
    Small.rlim_cur = Bytes;
    Ok = Ok && setrlimit(RLIMIT_FSIZE, &Small) == 0;
  }
  ~TFile_Size_Limit() {
    setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, Old_Handler);
  }
  TFile_Size_Limit(const TFile_Size_Limit&) = delete;
  TFile_Size_Limit& operator=(const TFile_Size_Limit&) = delete;
  bool Ok = false;

 private:
  rlimit Old{};
  void (*Old_Handler)(int) = SIG_DFL;
};
