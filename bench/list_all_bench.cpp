// The main window's search of a tree and its "select all", timed through the
// window as a user clicks them, on whichever toolkit this is built with: Qt
// on Linux, Win32 controls on Windows (under Wine here). Only a sanity figure
// to set the two side by side in one run.
//
//   list_all_bench TREE
//
// Prints "listed N files in S s" and "selected N files in S s"; exits 1 when
// the list or the selection is not what the tree holds, 2 on a usage error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "ui/forms/Unit1.h"
#include "ui/forms/app.h"
#include "ui/forms/settings_file.h"
#include "ui/vcl/dialogs.h"
#include "ui/vcl/forms.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h:
#include <commctrl.h>
#else
#include <QApplication>

#include "ui/qt/app.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Any box is a failure of the run: it is printed and answered at once.
class FailingDialogs : public zorvel::vcl::Dialogs {
 public:
  int ShowMessage(const zorvel::vcl::MessageRequest& request) override {
    std::printf("a box was shown: %s\n", request.text.c_str());
    shown = true;
    return zorvel::vcl::kIdOk;
  }
  std::optional<std::string> ChooseFolder(zorvel::vcl::TForm*, std::string_view,
                                          std::string_view) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseFileToSave(zorvel::vcl::TForm*, std::string_view,
                                              std::string_view) override {
    return std::nullopt;
  }
  bool shown = false;
};

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: list_all_bench TREE\n");
    return 2;
  }
#ifdef _WIN32
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&controls);
#else
  QApplication app(argc, argv);
  zorvel::ui::InitializeApplication(app);
#endif
  const std::string tree = argv[1];
  FailingDialogs dialogs;
  zorvel::vcl::SetDialogs(&dialogs);
  // No settings file is read or written: the windows start with the defaults.
  zorvel::ui::SetExecutablePath(tree + "-no-settings/zorvel");
  zorvel::ui::CreateForms();
  Form1->Show();
  zorvel::vcl::ProcessMessages();

  Form1->Edit1->SetText(zorvel::vcl::FileNameText(tree));
  Form1->CheckBox1->SetChecked(true);
  const Clock::time_point search = Clock::now();
  Form1->Button2->Click();
  zorvel::vcl::ProcessMessages();
  const double search_s = Seconds(search);
  const int listed = Form1->ListBox1->Count();
  std::printf("listed %d files in %.3f s\n", listed, search_s);

  const Clock::time_point select = Clock::now();
  Form1->Button9->Click();
  zorvel::vcl::ProcessMessages();
  const double select_s = Seconds(select);
  const int selected = Form1->ListBox1->SelCount();
  std::printf("selected %d files in %.3f s\n", selected, select_s);
  std::fflush(stdout);

  const bool right = listed > 0 && selected == listed && !dialogs.shown;
  zorvel::ui::DestroyForms();
  zorvel::vcl::SetDialogs(nullptr);
  return right ? 0 : 1;
}
