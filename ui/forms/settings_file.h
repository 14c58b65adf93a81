// Where the settings live and when the file there is refused: the settings
// file beside the executable (or the user's one), shared by the load at
// start-up and the save at the close.
#pragma once

#include <string>

namespace zorvel {
class ProfileFile;
}

namespace zorvel::ui {

// The executable's full path in the file system's bytes (tests set their own),
// and the settings file beside it.
std::string ExecutablePath();
void SetExecutablePath(const std::string& path);
std::string SettingsPath();

// The warning shown when the settings path holds something that is not a
// settings file (not a regular file, or far too large), which is then
// neither read at start-up (`saving` false) nor written at the close
// (`saving` true); empty when the file is missing or usable.
std::string UnusableSettingsFileText(const ProfileFile& file, bool saving);

}  // namespace zorvel::ui
