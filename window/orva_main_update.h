// The operator window's "Update files" panel and its progress panel: the source and
// destination directories, the ASCII companions of the updated files, and the
// buttons that end the panels. The batch itself runs in the file layer; these
// handlers only set the globals it reads and Exit_Panel.
#pragma once

#include <functional>

#include "platform/text/SysUtils.h"

class TFormBindings;

namespace Update_Files_Panel {

// Registers the handlers of both panels under the names the form binds.
void Register_Handlers(TFormBindings& B);

// The directory chooser of a "Browse" button (by its name): true with the chosen
// directory in Dir (which holds the one shown first), false when cancelled. By
// default the button's own chooser with the data-file filter; tests put a
// scripted one in.
extern std::function<bool(const String& Button, String& Dir)> Choose_Directory;

// Longest directory the configuration record keeps for the update (bytes).
constexpr std::size_t Max_Update_Directory_Bytes = 127;

}  // namespace Update_Files_Panel
