// What every toolkit shares: a control's place among its parent's children
// and the order in which a parent destroys them; the handler of a request to
// end; what a drop of files does on a form; the items of popup menus.
#include "ui/vcl/controls.h"

#include <algorithm>
#include <utility>

#include "ui/vcl/forms.h"

namespace zorvel::vcl {

TNotifyEvent OnEndRequest;

TControl::TControl(TWinControl* parent, Native* native) : parent_(parent), native_(native) {
  if (parent_ != nullptr) parent_->children_.push_back(this);
}

TControl::~TControl() {
  if (parent_ != nullptr) std::erase(parent_->children_, this);
  ReleaseNative(native_);
}

TWinControl::TWinControl(TWinControl* parent, Native* native) : TControl(parent, native) {}

TWinControl::~TWinControl() {
  // Each child takes itself out of the list as it goes.
  while (!children_.empty()) delete children_.back();
}

bool TForm::TakesDroppedFiles() const {
  if (!OnDropFiles) return false;
  return !OnCanDropFiles || OnCanDropFiles();
}

bool TForm::DropFiles(const std::vector<std::string>& paths) {
  if (paths.empty() || !TakesDroppedFiles()) return false;
  // A copy runs: the handler may replace the form's event.
  const auto event = OnDropFiles;
  event(paths);
  return true;
}

void TMenuItem::Click() {
  if (enabled_ && OnClick) OnClick();
}

TMenuItem* TPopupMenu::Add(std::string_view caption, TNotifyEvent on_click) {
  items_.push_back(std::make_unique<TMenuItem>(caption));
  items_.back()->OnClick = std::move(on_click);
  return items_.back().get();
}

}  // namespace zorvel::vcl
