#include "ui/qt/anchors.h"

#include <QEvent>
#include <algorithm>

namespace zorvel::ui {

AnchorLayout::AnchorLayout(QWidget* parent, QSize design_size)
    : QObject(parent), parent_(parent), design_size_(design_size) {
  parent->installEventFilter(this);
}

void AnchorLayout::Add(QWidget* control, QRect design, unsigned anchors) {
  items_.push_back(Item{control, design, anchors});
  control->setGeometry(design);
  if (control->inherits("QLabel")) control->adjustSize();
}

void AnchorLayout::Follow(QWidget* control, QWidget* before, int gap) {
  follow_.push_back(FollowRule{control, before, gap, false, control->x()});
  control->installEventFilter(this);
  before->installEventFilter(this);
  Apply();
}

void AnchorLayout::FollowBelow(QWidget* control, QWidget* above, int gap) {
  follow_.push_back(FollowRule{control, above, gap, true, control->y()});
  control->installEventFilter(this);
  above->installEventFilter(this);
  Apply();
}

void AnchorLayout::Placed(QWidget* control) {
  // An anchored control's new place is its design for the parent's size
  // now: taken back to the designed size of the parent.
  const int dw = parent_->width() - design_size_.width();
  const int dh = parent_->height() - design_size_.height();
  for (Item& item : items_) {
    if (item.control != control) continue;
    QRect r = control->geometry();
    if (item.anchors & kRight) {
      if (item.anchors & kLeft) {
        r.setWidth(r.width() - dw);
      } else {
        r.moveLeft(r.left() - dw);
      }
    }
    if (item.anchors & kBottom) {
      if (item.anchors & kTop) {
        r.setHeight(r.height() - dh);
      } else {
        r.moveTop(r.top() - dh);
      }
    }
    item.design = r;
  }
  for (FollowRule& rule : follow_) {
    if (rule.control == control) rule.placed = rule.below ? control->y() : control->x();
  }
  Apply();
}

void AnchorLayout::Apply() {
  if (applying_) return;
  applying_ = true;
  const int dw = parent_->width() - design_size_.width();
  const int dh = parent_->height() - design_size_.height();
  for (const Item& item : items_) {
    QRect r = item.design;
    if (item.anchors & kRight) {
      if (item.anchors & kLeft) {
        r.setWidth(r.width() + dw);
      } else {
        r.moveLeft(r.left() + dw);
      }
    }
    if (item.anchors & kBottom) {
      if (item.anchors & kTop) {
        r.setHeight(r.height() + dh);
      } else {
        r.moveTop(r.top() + dh);
      }
    }
    // A label sizes itself to its text; only its place follows the anchors.
    if (item.control->inherits("QLabel")) r.setSize(item.control->sizeHint());
    item.control->setGeometry(r);
  }
  for (const FollowRule& rule : follow_) {
    QRect r = rule.control->geometry();
    // Its own place: an added control's was set above from its anchors; any
    // other keeps the place it had when the rule was made, so it comes back
    // there when `before` shrinks again.
    const QRect lead = rule.before->geometry();
    if (rule.below) {
      const int own = Added(rule.control) ? r.top() : rule.placed;
      const int top = std::max(own, lead.bottom() + 1 + rule.gap);
      if (top == r.top()) continue;
      // A control anchored to both the top and the bottom keeps its bottom
      // edge: pushed, it gives up height rather than run under what stands
      // below it.
      if (Stretches(rule.control, kTop | kBottom)) {
        r.setTop(std::min(top, r.bottom() + 1));
      } else {
        r.moveTop(top);
      }
    } else {
      const int own = Added(rule.control) ? r.left() : rule.placed;
      const int left = std::max(own, lead.right() + 1 + rule.gap);
      if (left == r.left()) continue;
      // A control anchored to both sides keeps its right edge: pushed, it
      // gives up width rather than run under what stands right of it.
      if (Stretches(rule.control, kLeft | kRight)) {
        r.setLeft(std::min(left, r.right() + 1));
      } else {
        r.moveLeft(left);
      }
    }
    rule.control->setGeometry(r);
  }
  applying_ = false;
}

bool AnchorLayout::Added(const QWidget* control) const {
  return std::any_of(items_.begin(), items_.end(),
                     [control](const Item& item) { return item.control == control; });
}

bool AnchorLayout::Stretches(const QWidget* control, unsigned pair) const {
  for (const Item& item : items_) {
    if (item.control == control) return (item.anchors & pair) == pair;
  }
  return false;
}

bool AnchorLayout::eventFilter(QObject* watched, QEvent* event) {
  // The parent's resize, or a followed control's (a label's new text).
  if (event->type() == QEvent::Resize) Apply();
  return QObject::eventFilter(watched, event);
}

}  // namespace zorvel::ui
