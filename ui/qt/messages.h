// The Qt side of the message helpers: the seam through which the layer's
// boxes and folder dialog reach Qt (tests answer them here), and the helpers'
// forms for Qt texts. The helpers themselves are in ui/forms/messages.h.
#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <utility>

#include "ui/forms/messages.h"

class QWidget;

namespace zorvel::ui {

// One box as the program asks for it.
struct MessageRequest {
  QString caption;
  QString text;
  BoxIcon icon = BoxIcon::kNone;
  bool yes_no = false;  // Yes and No (Yes the default), else one OK
  // With yes_no: also "すべてはい" and "中止"; Escape and the close box answer No.
  bool yes_to_all = false;
  // Text the user can scroll through and copy, behind the box's details button.
  QString details;
};

// Everything modal the program shows goes through one Dialogs: the layer's
// boxes (vcl::NativeDialogs) reach Qt here. A Dialogs a test installed hears
// each box in Qt's strings; the real one shows the layer's UTF-8 request as
// it is, so a text of megabytes is never converted whole.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows the box and returns kIdOk, kIdYes or kIdNo, or kIdCancel when a
  // question was dismissed (Escape, the close box) without an answer.
  virtual int ShowMessage(const MessageRequest& request) = 0;
  // The system's folder dialog, opened on `start` (none when empty): the
  // chosen folder, or nothing on cancel.
  virtual std::optional<QString> ChooseFolder(QWidget* owner, const QString& title,
                                              const QString& start) = 0;
};

// The Dialogs in use: the real one unless a test installed its own.
Dialogs& CurrentDialogs();
// Installs `dialogs` (not owned); nullptr restores the real one.
void SetDialogs(Dialogs* dialogs);

// The helpers of ui/forms/messages.h for Qt texts.
int ProgramMessageBox(const QString& text, unsigned flags);
int DeletionQuestion(const QString& text);
void ProgramInformationWithDetails(const QString& text, const QString& details);
void ShowPlainMessage(const QString& text);

// The system's text for `error`, as the system error report shows it.
QString SystemErrorMessage(long native);

// Connects `signal` of `sender` to the handler `handler` of `form`, run as a
// guarded event handler.
template <typename Sender, typename Signal, typename Form>
void ConnectHandler(Sender* sender, Signal signal, Form* form, void (Form::*handler)()) {
  QObject::connect(sender, signal, form, [form, handler] { Guarded([&] { (form->*handler)(); }); });
}

}  // namespace zorvel::ui
