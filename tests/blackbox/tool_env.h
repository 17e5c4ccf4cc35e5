// The environment of the black-box runs' file tools: the program's writers and
// readers without a window, in a work directory, messages and log lines to stderr.
#pragma once

#include <cstdio>

#include "files/Disk.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Services.h"

namespace Tool_Env {

// Work becomes the program's and the user's directory; the comment lines of what is
// written come from Comment_Lines.
inline void Set_Up(const String& Work, std::function<std::vector<String>()> Comment_Lines) {
  using namespace Orva_Data;
  ForceDirectories(Work);
  SetProgramDirectory(Work);
  SetUserDataDirectory(Work);
  SetDecimalSeparator('.');
  Services::Reset_All();
  Services::Info.Show_Info = [](const String& T, const String& M1, const String& M2, const String&, const String&) {
    std::fprintf(stderr, "message: %s | %s | %s\n", T.c_str(), M1.c_str(), M2.c_str());
    return 1;
  };
  Services::Info.Err_Log = [](int Code, const String& Txt) {
    std::fprintf(stderr, "log %d: %s\n", Code, Txt.c_str());
    return Code;
  };
  Disk::Reset_Links();
  Disk::Links.Comment_Lines = std::move(Comment_Lines);
  Disk::Links.Mpx_Orva_Update = [](int) {
    Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
    return 0;
  };
  Disk::Links.Show_Wait_Panel = [](bool) {};
  Disk::Links.Show_Progress = [](const String&) {};
  Disk::Links.Process_Messages = [] {};
}

}  // namespace Tool_Env
