#include "ui/forms/Unit3.h"

#include <algorithm>
#include <string>

#include "core/extension_list.h"
#include "core/path_length.h"
#include "core/profile.h"
#include "core/text.h"
#include "core/version.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/app.h"
#include "ui/forms/messages.h"
#include "ui/forms/settings_file.h"

namespace zorvel::ui {

namespace {

constexpr char kCaption[] = "Zorvel - バージョン情報";

// The designed client width, 184, cuts the caption short in the title bar,
// where the system writes it in a font of its own beside the window's icon
// and up to three buttons. The window is as wide as the caption in that font
// made bold, with room for those.
constexpr int kDesignedWidth = 184;
constexpr int kTitleBarRoom = 100;

}  // namespace

TForm3::TForm3(vcl::TForm* owner) : vcl::TForm(owner) {
  SetCaption(kCaption);
  SetClientSize(std::max(kDesignedWidth, vcl::TitleBarTextWidth(kCaption) + kTitleBarRoom), 95);
  SetDesignedPosition(572, 207);
  Label1 = new vcl::TLabel(this);
  Label1->SetName("Label1");
  Label1->SetCaption("Zorvel");
  Label2 = new vcl::TLabel(this);
  Label2->SetName("Label2");
  Label3 = new vcl::TLabel(this);
  Label3->SetName("Label3");
  Label3->SetCaption(kAuthorshipNotice);
  Button1 = new vcl::TButton(this);
  Button1->SetName("Button1");
  Button1->SetCaption("&OK");
  Label1->SetBounds(8, 16, 0, 0);
  Label2->SetBounds(8, 32, 0, 0);
  Label3->SetBounds(8, 48, 0, 0);
  // The button keeps its designed distance to the right edge.
  Button1->SetBounds(ClientWidth() - (kDesignedWidth - 104), 64, 75, 25);
  // Enter and Escape close the window at once: the button has the focus
  // when it opens, and is its default and cancel button.
  Button1->SetDefault(true);
  Button1->SetCancel(true);
  Button1->SetFocus();
  Button1->OnClick = Handler(this, &TForm3::Button1Click);

  // An error of the creation handler is reported; the window is created anyway.
  Guarded([this] { FormCreate(); });
}

void TForm3::Button1Click() { Close(); }

void TForm3::FormCreate() {
  const std::string path = SettingsPath();
  ProfileFile file(path);
  // After a No the file is gone; every later read gives its default, also
  // when the file could not be deleted.
  ProfileFile defaults(std::string{});
  const ProfileFile* ini = &file;

  // Only an explicit No discards the file: a question dismissed without an
  // answer keeps it, as Yes does.
  auto discard_if_declined = [&](const char* first, const char* second, const char* third) {
    const std::string text = std::string(first) + '\n' + second + '\n' + third;
    if (ProgramMessageBox(text, kMbQuestion) == kIdNo) {
      RemoveFileByPath(path);
      ini = &defaults;
    }
  };

  // A file that is no settings file is neither read nor, at the close,
  // written: the program starts with its defaults and says so.
  if (const std::string refused = UnusableSettingsFileText(file, false); !refused.empty()) {
    ProgramMessageBox(refused, kMbWarning);
    ini = &defaults;
  }

  if (ini->ReadString("Zorve", "SoftTitle", kProgramName) != kProgramName) {
    discard_if_declined(
        "これはZorveのiniファイルではありません。このiniファイルを使用しますか？",
        "はいを選択した場合：Zorveの動作が不安定になる可能性が高いです。",
        "いいえを選択した場合：このiniファイルは破棄され、Zorveは初期設定で起動します");
  }
  if (ini->ReadString("Zorve", "Version", kVersion) != kVersion) {
    discard_if_declined(
        "このiniファイルは古いバージョンのものです。このiniファイルを使用しますか？",
        "はいを選択した場合：Zorveの動作が不安定になる可能性があります。",
        "いいえを選択した場合：このiniファイルは破棄され、Zorveは初期設定で起動します");
  }
  Label2->SetCaption(std::string("Version ").append(kVersion));

  Form1->ShowFolder(ini->ReadString("Folder", "SelectFolder", ""));
  Form1->CheckBox1->SetChecked(ini->ReadBool("Folder", "OnSubCheck", false));
  // The threshold box checks its text itself; an error it reports does not
  // stop the load, so the stored lists below are still loaded.
  Form2->Edit1->SetText(ini->ReadString("FileOperation", "FileNameNum", "256"));
  LoadExtensionList(*ini, Form2->ListBox1, "GraphicExtentionList");
  LoadExtensionList(*ini, Form2->ListBox2, "MusicExtentionList");
  LoadExtensionList(*ini, Form2->ListBox3, "MovieExtentionList");
  Form2->CheckBox1->SetChecked(ini->ReadBool("FileOperation", "RemoveEmptyFolders", false));
  // Missing, or a unit this version does not know: bytes, the designed rule.
  Form2->SetPathLengthUnit(ParseLengthUnit(ini->ReadString("FileOperation", "LengthUnit", ""))
                               .value_or(LengthUnit::kBytes));
}

void TForm3::LoadExtensionList(const ProfileFile& ini, vcl::TListBox* list, std::string_view key) {
  std::string_view default_text;
  if (EqualsIgnoringAsciiCase(key, "GraphicExtentionList")) {
    default_text = kDefaultImageExtensions;
  } else if (EqualsIgnoringAsciiCase(key, "MusicExtentionList")) {
    default_text = kDefaultMusicExtensions;
  } else if (EqualsIgnoringAsciiCase(key, "MovieExtentionList")) {
    default_text = kDefaultVideoExtensions;
  } else {
    return;
  }
  SplitExtensionList(list, ini.ReadString("FileOperation", key, default_text));
}

void TForm3::SplitExtensionList(vcl::TListBox* list, std::string_view text) {
  AppendExtensionItems(list, text);
}

}  // namespace zorvel::ui
