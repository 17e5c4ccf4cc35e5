// The desktop's services for documents.
#pragma once

#include "platform/text/SysUtils.h"

// Opens an existing document with the viewer the desktop has for its kind (the help
// file with the help viewer); false when there is no such file or no viewer took it.
// The name is handed over as a file, never to a shell.
bool ShellOpenDocument(const String& FileName);
