// The operator window's Preferences: the assisted-mode switch, the record options
// (directories, pre-recording, block size) and the general options (colours,
// warnings, floating panels, step sizes, USB period), and the skipped profiles of
// the manual parameter panel.
#pragma once

#include <functional>

#include "platform/text/SysUtils.h"
#include "platform/vcl/Graphics.h"

class TFormBindings;

namespace Preferences_Panels {

void Register_Handlers(TFormBindings& B);

// The directory chooser of the record options' "Browse" buttons: true with the chosen
// directory in Dir (which holds the one shown first). By default the button's own
// chooser; tests put a scripted one in.
extern std::function<bool(const String& Browse_Button, String& Dir)> Choose_Directory;
// The colour dialog: true with the chosen colour ($00BBGGRR) in Color (which holds
// the one shown first). By default the window's colour dialog.
extern std::function<bool(TColor& Color)> Choose_Colour;

}  // namespace Preferences_Panels
