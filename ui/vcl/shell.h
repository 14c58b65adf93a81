// What the program hands to the rest of the desktop: text for the clipboard,
// and a file to show in the system's file manager. The file manager goes
// through a seam, as the dialogs do (ui/vcl/dialogs.h): tests install a
// stand-in that records the file instead of starting a program.
#pragma once

#include <string>
#include <string_view>

namespace zorvel::vcl {

// Puts `text` (UTF-8, "\n" between lines) on the system's clipboard as plain
// text, in the system's line ends: "\r\n" on Windows (CF_UNICODETEXT), "\n"
// elsewhere. False when the clipboard could not be had (another program
// holds it open) or the text could not be stored; the clipboard is then left
// as it was or empty. Defined by the toolkit.
bool SetClipboardText(std::string_view text);

// The clipboard's plain text (UTF-8) exactly as it is there, line ends
// included; empty when it holds none. Defined by the toolkit.
std::string GetClipboardText();

// The line end SetClipboardText() puts between lines.
#ifdef _WIN32
inline constexpr std::string_view kClipboardLineEnd = "\r\n";
#else
inline constexpr std::string_view kClipboardLineEnd = "\n";
#endif

// What asking the file manager gave: ok, or why it could not be asked (the
// system's text, or the program's own where the system gives none).
struct ShellResult {
  bool ok = true;
  std::string reason;
};

class FileManager {
 public:
  virtual ~FileManager() = default;
  // Opens the folder of the file `path` (the file system's name, as the
  // platform layer gives it) in the system's file manager, the file selected
  // where the file manager can do that. Returns once the file manager has
  // been asked, never waiting for its window.
  virtual ShellResult ShowInFolder(std::string_view path) = 0;
};

// The FileManager in use: the toolkit's own unless a test installed another.
FileManager& CurrentFileManager();
// Installs `manager` (not owned); nullptr restores the toolkit's own.
void SetFileManager(FileManager* manager);
// The toolkit's: on Windows Explorer (SHOpenFolderAndSelectItems); on Linux
// the desktop's file manager through D-Bus (org.freedesktop.FileManager1)
// where one answers there, otherwise the folder given to xdg-open. Defined
// by the toolkit.
FileManager& NativeFileManager();

}  // namespace zorvel::vcl
