#include "ui/forms/settings_file.h"

#include "core/platform.h"
#include "core/profile.h"
#include "ui/vcl/forms.h"

namespace zorvel::ui {

namespace {

std::string executable_path;

}  // namespace

std::string ExecutablePath() {
  if (!executable_path.empty()) return executable_path;
  // The kernel's bytes: a folder name that is not valid in the locale's
  // encoding must not be lost on the way to the settings file's path.
  return RunningExecutablePath();
}

void SetExecutablePath(const std::string& path) { executable_path = path; }

std::string SettingsPath() { return ChooseSettingsFile(ExecutablePath(), UserConfigFolder()); }

std::string UnusableSettingsFileText(const ProfileFile& file, bool saving) {
  const ProfileFile::State state = file.Check();
  if (state != ProfileFile::State::kNotAFile && state != ProfileFile::State::kTooLarge) return {};
  std::string text = "設定ファイル「" + vcl::FileNameText(file.path()) + "」は";
  text += state == ProfileFile::State::kNotAFile
              ? "通常のファイルではありません。"
              : "大きすぎるため（" + std::to_string(ProfileFile::kMaxFileBytes) +
                    " バイトまで）、設定ファイルではありません。";
  text += saving ? "設定は保存しませんでした。"
                 : "読み込まずに初期設定で起動します。このファイルは変更しません。";
  return text;
}

}  // namespace zorvel::ui
