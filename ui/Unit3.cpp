#include "ui/Unit3.h"

#include <QApplication>
#include <QFontMetrics>
#include <algorithm>

#include "core/extension_list.h"
#include "core/profile.h"
#include "core/text.h"
#include "core/version.h"
#include "ui/Unit1.h"
#include "ui/app.h"
#include "ui/forms/Unit2.h"
#include "ui/messages.h"

namespace zorvel::ui {

namespace {

// The designed client width, 184, cuts the caption short in the title bar,
// where the window manager writes it in a font of its own beside the
// window's icon and up to three buttons. The window is as wide as the caption
// in the system's font made bold, with room for those.
constexpr int kDesignedWidth = 184;
constexpr int kTitleBarRoom = 100;

QSize ClientSize(const QString& title) {
  QFont font = QApplication::font();
  font.setBold(true);
  const int caption = QFontMetrics(font).horizontalAdvance(title);
  return {std::max(kDesignedWidth, caption + kTitleBarRoom), 95};
}

}  // namespace

TForm3::TForm3()
    : FixedDialog(Text("Zorvel - バージョン情報"), ClientSize(Text("Zorvel - バージョン情報")),
                  QPoint(572, 207)) {
  Label1 = new QLabel(Text("Zorvel"), this);
  Label2 = new QLabel(this);
  Label3 = new QLabel(Text("(C) Zorvel developers"), this);
  Button1 = new QPushButton(Text("&OK"), this);
  Label1->setObjectName("Label1");
  Label2->setObjectName("Label2");
  Label3->setObjectName("Label3");
  Button1->setObjectName("Button1");
  Label1->move(8, 16);
  Label2->move(8, 32);
  Label3->move(8, 48);
  Label1->adjustSize();
  Label3->adjustSize();
  // The button keeps its designed distance to the right edge.
  Button1->setGeometry(width() - (kDesignedWidth - 104), 64, 75, 25);
  Button1->setAutoDefault(false);
  Button1->setFocus();
  ConnectHandler(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
  ClickFocusedButtonsOnEnter(this);

  // An error of the creation handler is reported; the window is created anyway.
  Guarded([this] { FormCreate(); });
}

void TForm3::Button1Click() { close(); }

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
    const QString text = Text(first) + '\n' + Text(second) + '\n' + Text(third);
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
  SetControlText(Label2, Text("Version ") + Decoded(std::string(kVersion)));

  SetControlText(Form1->Edit1, Decoded(ini->ReadString("Folder", "SelectFolder", "")));
  Form1->CheckBox1->setChecked(ini->ReadBool("Folder", "OnSubCheck", false));
  // The threshold box checks its text itself; an error it reports does not
  // stop the load, so the stored lists below are still loaded.
  Form2->Edit1->SetText(ini->ReadString("FileOperation", "FileNameNum", "256"));
  LoadExtensionList(*ini, Form2->ListBox1, "GraphicExtentionList");
  LoadExtensionList(*ini, Form2->ListBox2, "MusicExtentionList");
  LoadExtensionList(*ini, Form2->ListBox3, "MovieExtentionList");
  Form2->CheckBox1->SetChecked(ini->ReadBool("FileOperation", "RemoveEmptyFolders", false));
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
