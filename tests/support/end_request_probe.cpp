// The window logic on Qt, started as the executable starts it, that runs one
// operation at once and says on its standard output how far it got, for the
// tests that send it a real request to end:
//   end_request_probe <executable path> search|delete|ask <folder>
// "search" lists <folder> and below; "delete" lists it, selects every entry
// and deletes them, answering the first question "すべてはい"; "ask" does the
// same but leaves every question to the real box.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/messages.h"
#include "ui/qt/app.h"
#include "ui/vcl/dialogs.h"
#include "ui/vcl/forms.h"

namespace {

using zorvel::vcl::MessageRequest;

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// The real boxes, each named on the output before it shows.
class ProbeDialogs : public zorvel::vcl::Dialogs {
 public:
  explicit ProbeDialogs(bool yes_to_all) : yes_to_all_(yes_to_all) {}

  int ShowMessage(const MessageRequest& request) override {
    Say("box");
    if (yes_to_all_ && request.yes_to_all) {
      Say("deleting");
      return zorvel::vcl::kIdYesToAll;
    }
    const int answer = zorvel::vcl::NativeDialogs().ShowMessage(request);
    Say("answer " + std::to_string(answer));
    return answer;
  }
  std::optional<std::string> ChooseFolder(zorvel::vcl::TForm* owner, std::string_view title,
                                          std::string_view start) override {
    return zorvel::vcl::NativeDialogs().ChooseFolder(owner, title, start);
  }
  std::optional<std::string> ChooseFileToSave(zorvel::vcl::TForm* owner, std::string_view title,
                                              std::string_view name) override {
    return zorvel::vcl::NativeDialogs().ChooseFileToSave(owner, title, name);
  }

 private:
  bool yes_to_all_;
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) return 2;
  const std::string mode = argv[2];
  const std::string folder = argv[3];
  const int termination = zorvel::WatchTerminationRequests();
  QApplication app(argc, argv);
  zorvel::ui::InitializeApplication(app);
  zorvel::ui::SetExecutablePath(argv[1]);
  ProbeDialogs dialogs(mode == "delete");
  zorvel::vcl::SetDialogs(&dialogs);
  zorvel::ui::CreateForms();
  zorvel::ui::EndOnTerminationRequests(termination);
  Form1->Show();
  // Fires at the search's first message pass: the walk is under way.
  QTimer started;
  started.setSingleShot(true);
  QObject::connect(&started, &QTimer::timeout, [] { Say("searching"); });
  QTimer::singleShot(0, [&] {
    Form1->Edit1->SetText(folder);
    Form1->CheckBox1->SetChecked(true);
    if (mode == "search") started.start(0);
    Form1->Button2->Click();
    Say("listed " + std::to_string(Form1->ListBox1->Count()));
    if (mode == "search") return;
    Form1->Button9->Click();
    Form1->Button5->Click();
    Say("deletion returned");
  });
  QApplication::exec();
  zorvel::ui::DestroyForms();
  zorvel::vcl::SetDialogs(nullptr);
  Say("ended");
  return 0;
}
