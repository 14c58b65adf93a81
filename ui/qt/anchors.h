// Anchored placement: a control keeps its distance to the parent edges it is
// anchored to when the parent is resized, as the designed layout asks.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace zorvel::ui {

enum Anchor : unsigned { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };

// Watches one parent; every control added is placed at its designed rectangle
// and moved or stretched by its anchors on each resize of the parent.
class AnchorLayout : public QObject {
 public:
  // `design_size` is the parent's client size the rectangles were designed at.
  AnchorLayout(QWidget* parent, QSize design_size);

  // Places `control` at `design` and keeps it anchored. Without a horizontal
  // (vertical) anchor a control keeps its left (top) distance.
  void Add(QWidget* control, QRect design, unsigned anchors = kLeft | kTop);

  // `control` keeps at least `gap` pixels to the right of `before` (both
  // added): when `before` grows into that room (a longer text), `control`
  // moves right, and so, in turn, does what follows it; one anchored to both
  // sides keeps its right edge and narrows instead. Rules apply in the
  // order given, after the anchors, also whenever one of the two resizes.
  void Follow(QWidget* control, QWidget* before, int gap);

  // The same downwards: `control` keeps at least `gap` pixels below `above`
  // (a wrapped label that needs more lines); one anchored to both the top
  // and the bottom keeps its bottom edge and shortens instead. Applied with
  // the rules of Follow, in the order given.
  void FollowBelow(QWidget* control, QWidget* above, int gap);

  // `control` was given a new place by the program: the rules it follows
  // take that place as its own (where it stands when its leaders leave it
  // room), and every control is placed again.
  void Placed(QWidget* control);

  // Places every control for the parent's current size.
  void Apply();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Whether `control` was added (Add).
  bool Added(const QWidget* control) const;
  // Whether `control` was added anchored to both edges of `pair` (kLeft |
  // kRight, or kTop | kBottom).
  bool Stretches(const QWidget* control, unsigned pair) const;

  struct Item {
    QWidget* control;
    QRect design;
    unsigned anchors;
  };
  struct FollowRule {
    QWidget* control;
    QWidget* before;  // the leader: left of the control, or above it
    int gap;
    bool below;  // downwards (FollowBelow), else rightwards (Follow)
    int placed;  // the control's left (top) edge when the rule was made
  };
  QWidget* parent_;
  QSize design_size_;
  std::vector<Item> items_;
  std::vector<FollowRule> follow_;
  bool applying_ = false;
};

}  // namespace zorvel::ui
