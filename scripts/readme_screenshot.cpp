// Makes the README's picture of the main window: a small tree of files with
// Japanese names and one path beyond 256 bytes, searched, with the long-name
// rule applied, so the panel shows the one long file.
//
//   readme_screenshot OUTPUT.png
//
// scripts/screenshot builds and runs it under Xvfb. The tree is made in
// /tmp/zorvel-demo and removed at the end; the settings go to a folder of
// their own there.
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ui/forms/Unit1.h"
#include "ui/qt/app.h"
#include "ui/qt/native.h"

namespace {

void MakeFile(const std::string& path, const std::string& content) {
  std::system(("mkdir -p '" + path.substr(0, path.rfind('/')) + "'").c_str());
  std::ofstream(path) << content;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: readme_screenshot OUTPUT.png\n", stderr);
    return 2;
  }
  const std::string demo = "/tmp/zorvel-demo";
  std::system(("rm -rf '" + demo + "'").c_str());
  const std::string root = demo + "/バックアップ/";
  const std::string deep =
      "写真/2019年/夏休みの旅行/北海道/札幌から小樽へ向かう列車の窓から撮った海の写真/"
      "カメラから取り込んだままの元データ（編集前）/";
  MakeFile(root + deep + "IMG_20190812_103255_北海道の海岸線と夕日.jpg", "\xFF\xD8\xFF\xE0JFIF");
  MakeFile(root + "写真/2019年/集合写真.jpg", "\xFF\xD8\xFF\xE0JFIF");
  MakeFile(root + "音楽/お気に入り/01 はじまりの歌.mp3", "ID3");
  MakeFile(root + "音楽/お気に入り/02 夜明けの街.mp3", "ID3");
  MakeFile(root + "動画/運動会.mp4", "ftypmp42");
  MakeFile(root + "文書/議事録.txt", "議事録\n");
  MakeFile(root + "文書/見積書.pdf", "%PDF-1.4\n");

  QApplication app(argc, argv);
  zorvel::ui::InitializeApplication(app);
  zorvel::ui::SetExecutablePath(demo + "/settings/zorvel");
  ::mkdir((demo + "/settings").c_str(), 0755);
  zorvel::ui::CreateForms();
  Form1->Show();
  Form1->Edit1->SetText(root);
  Form1->CheckBox1->SetChecked(true);
  Form1->Button2->Click();
  Form1->Button4->Click();
  QApplication::processEvents();
  const bool saved = zorvel::qt::Widget(Form1)->grab().save(QString::fromLocal8Bit(argv[1]));
  zorvel::ui::DestroyForms();
  std::system(("rm -rf '" + demo + "'").c_str());
  return saved ? 0 : 1;
}
