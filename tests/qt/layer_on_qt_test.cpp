// What the control layer promises that only Qt's side shows: what screen
// readers get.
#include <gtest/gtest.h>

#include <QAccessible>
#include <memory>

#include "ui/qt/native.h"
#include "ui/vcl/forms.h"

namespace zorvel::vcl {
namespace {

// A label given an accessible name is read as that name with its caption as
// the value; any other label is read by its caption.
TEST(LayerOnQt, ALabelWithAnAccessibleNameIsReadAsThatNameAndItsValue) {
  TForm form;
  auto* value = new TLabel(&form);
  value->SetAccessibleName("ファイルサイズ");
  value->SetCaption("1.5 KB");
  auto* caption = new TLabel(&form);
  caption->SetCaption("ファイルサイズ：");
  const struct {
    const TLabel* label;
    const char* name;
    const char* value;
  } cases[] = {{value, "ファイルサイズ", "1.5 KB"}, {caption, "ファイルサイズ：", ""}};
  for (const auto& c : cases) {
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(qt::Widget(c.label));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name), QString::fromUtf8(c.name));
    EXPECT_EQ(read->text(QAccessible::Value), QString::fromUtf8(c.value));
  }
  value->SetCaption("2 KB");  // read as it stands
  EXPECT_EQ(QAccessible::queryAccessibleInterface(qt::Widget(value))->text(QAccessible::Value),
            "2 KB");
}

}  // namespace
}  // namespace zorvel::vcl
