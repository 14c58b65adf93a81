// The unit the long-name rule counts in: bytes (the designed rule) or
// characters as Windows counts them, chosen in the settings window, kept in
// the settings file, and both lengths of the one selected path in the
// information panel's tooltip. Driven through the control layer alone; the
// same cases run on every toolkit.
#include <gtest/gtest.h>

#include <string>

#include "core/path_length.h"
#include "core/platform.h"
#include "tests/support/windows_fixture.h"

namespace zorvel::ui {
namespace {

using test::TempDir;
using test::WriteFile;

class LengthUnitTest : public test::WindowsTest {
 protected:
  std::string Saved() const { return test::Contents(SettingsFile()); }
};

TEST_F(LengthUnitTest, TheSettingIsPlacedBelowTheCheckBoxAndBytesIsTheDefault) {
  const TForm2* f = Form2;
  EXPECT_EQ(f->GroupBox7->Caption(), "長さの単位");
  EXPECT_EQ(f->GroupBox7->Parent(), f->GroupBox1);
  EXPECT_EQ(f->GroupBox7->Bounds(), (vcl::TBounds{184, 48, 185, 49}));
  EXPECT_EQ(f->RadioButton1->Caption(), "バイト");
  EXPECT_EQ(f->RadioButton2->Caption(), "文字");
  EXPECT_TRUE(f->RadioButton1->Checked());
  EXPECT_FALSE(f->RadioButton2->Checked());
  EXPECT_EQ(f->PathLengthUnit(), LengthUnit::kBytes);
  EXPECT_FALSE(f->RadioButton2->Hint().empty());
  // Clear of the designed controls around it: the check box above, the
  // threshold's group left of it, the extension groups below.
  const vcl::TBounds unit = f->GroupBox7->Bounds();
  const vcl::TBounds check = f->CheckBox1->Bounds();
  EXPECT_GE(unit.top, check.top + check.height);
  EXPECT_GE(unit.left, f->GroupBox3->Bounds().left + f->GroupBox3->Bounds().width);
  for (const vcl::TControl* group : {f->GroupBox4, f->GroupBox5, f->GroupBox6}) {
    EXPECT_LE(unit.top + unit.height, group->Bounds().top) << group->Name();
  }
  EXPECT_EQ(f->ClientHeight(), TForm2::kDesignHeight);
}

// The threshold's label names the unit in use, from the settings, a click
// and the reset alike, and stays inside its group.
TEST_F(LengthUnitTest, TheThresholdsLabelNamesTheUnitInUse) {
  EXPECT_EQ(Form2->Label1->Caption(), "バイト以上の場合、");
  Form2->SetPathLengthUnit(LengthUnit::kChars);
  EXPECT_EQ(Form2->Label1->Caption(), "文字以上の場合、");
  // The user's click: the toolkit checks the button, then says so.
  Form2->RadioButton1->SetChecked(true);
  Form2->RadioButton1->OnClick();
  EXPECT_EQ(Form2->Label1->Caption(), "バイト以上の場合、");
  const vcl::TBounds label = Form2->Label1->Bounds();
  EXPECT_LE(label.left + label.width, Form2->GroupBox3->Bounds().width) << label.width;
  Form2->RadioButton2->SetChecked(true);
  Form2->RadioButton2->OnClick();
  EXPECT_EQ(Form2->Label1->Caption(), "文字以上の場合、");
  // Reset to bytes by 初期化.
  dialogs.AnswerQuestions({kIdYes});
  Form2->Button2Click();
  EXPECT_EQ(Form2->Label1->Caption(), "バイト以上の場合、");
  // Read from the settings file at start-up.
  Stop();
  WriteFile(SettingsFile(), "[FileOperation]\nLengthUnit=chars\n");
  Start();
  EXPECT_EQ(Form2->Label1->Caption(), "文字以上の場合、");
}

TEST_F(LengthUnitTest, CheckingOneButtonUnchecksTheOther) {
  Form2->SetPathLengthUnit(LengthUnit::kChars);
  EXPECT_FALSE(Form2->RadioButton1->Checked());
  EXPECT_TRUE(Form2->RadioButton2->Checked());
  Form2->RadioButton1->SetChecked(true);
  EXPECT_FALSE(Form2->RadioButton2->Checked());
  EXPECT_EQ(Form2->PathLengthUnit(), LengthUnit::kBytes);
}

TEST_F(LengthUnitTest, TheUnitDecidesWhatTheLongNameRuleSelects) {
  TempDir dir;
  // A Japanese name takes more bytes than characters (3 each in UTF-8, 2 in
  // code page 932): the threshold falls between its two lengths.
  const std::string japanese = dir.Join("長いファイル名の日本語.txt");
  const std::size_t chars = PathLength(japanese, LengthUnit::kChars);
  ASSERT_LT(chars + 8, PathLength(japanese, LengthUnit::kBytes));
  const std::size_t threshold = chars + 4;
  // An ASCII name counts the same in both units: long in both, short in both.
  const std::string ascii_long =
      dir.Join(std::string(threshold - dir.path().size(), 'a').append(".txt"));
  const std::string ascii_short = dir.Join("s.txt");
  for (const std::string& file : {japanese, ascii_long, ascii_short}) WriteFile(file);
  Search(dir.path());
  Form2->Edit1->SetText(std::to_string(threshold));

  const struct {
    LengthUnit unit;
    Paths selected;
  } cases[] = {
      {LengthUnit::kBytes, {ascii_long, japanese}},
      {LengthUnit::kChars, {ascii_long}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(LengthUnitName(c.unit)));
    Form2->SetPathLengthUnit(c.unit);
    Form1->Button4->Click();
    Paths expected = c.selected;
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) { return RowOf(a) < RowOf(b); });
    EXPECT_EQ(Selected(), expected);
  }
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(LengthUnitTest, TheUnitIsSavedAndReadBackAndResetWithTheOtherSettings) {
  Form2->SetPathLengthUnit(LengthUnit::kChars);
  EXPECT_TRUE(CloseMainWindow());
  EXPECT_NE(Saved().find("[FileOperation]\n"), std::string::npos);
  EXPECT_NE(Saved().find("\nLengthUnit=chars\n"), std::string::npos);
  Stop();
  Start();
  EXPECT_EQ(Form2->PathLengthUnit(), LengthUnit::kChars);

  // The reset of the settings window gives the designed rule back.
  dialogs.AnswerQuestions({kIdYes});
  Form2->Button2->Click();
  EXPECT_EQ(Form2->PathLengthUnit(), LengthUnit::kBytes);
  EXPECT_EQ(Form2->Edit1->Text(), "256");
}

TEST_F(LengthUnitTest, AMissingOrUnknownUnitIsBytesAndOtherKeysStay) {
  Stop();
  const struct {
    const char* stored;
    LengthUnit unit;
  } cases[] = {
      {"", LengthUnit::kBytes},
      {"LengthUnit=chars\n", LengthUnit::kChars},
      {"LengthUnit=CHARS\n", LengthUnit::kChars},
      {"LengthUnit=bytes\n", LengthUnit::kBytes},
      {"LengthUnit=\n", LengthUnit::kBytes},
      {"LengthUnit=furlongs\n", LengthUnit::kBytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteFile(SettingsFile(), std::string("[FileOperation]\n") + c.stored + "Kept=yes\n");
    Start();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(Form2->PathLengthUnit(), c.unit);
    EXPECT_TRUE(CloseMainWindow());
    Stop();
    const std::string saved = Saved();
    EXPECT_NE(saved.find("\nKept=yes\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find(std::string("\nLengthUnit=").append(LengthUnitName(c.unit)) + "\n"),
              std::string::npos)
        << saved;
  }
}

TEST_F(LengthUnitTest, ThePanelsTooltipGivesTheSelectedPathsLengthInBothUnits) {
  TempDir dir;
  const std::string japanese = dir.Join("日本語.txt");
  const std::string other = dir.Join("other.txt");
  WriteFile(japanese, "x");
  WriteFile(other, "y");
  Search(dir.path());
  EXPECT_EQ(Form1->GroupBox2->Hint(), "");
  SelectOnly({japanese});
  EXPECT_EQ(Form1->GroupBox2->Hint(),
            "長さ: " + std::to_string(PathLength(japanese, LengthUnit::kChars)) + " 文字 / " +
                std::to_string(AnsiLength(japanese)) + " バイト");
  EXPECT_EQ(TForm1::PathLengthText("C:\\日本語"),
            "長さ: 6 文字 / " + std::to_string(AnsiLength("C:\\日本語")) + " バイト");
  SelectOnly({japanese, other});
  EXPECT_EQ(Form1->GroupBox2->Hint(), "");
  // A rule that leaves one selected shows it too.
  Form2->Edit1->SetText(std::to_string(AnsiLength(japanese)));
  Form1->Button4->Click();
  ASSERT_EQ(Selected(), Paths{japanese});
  EXPECT_EQ(Form1->GroupBox2->Hint(), TForm1::PathLengthText(japanese));
  // The labels keep their designed places.
  EXPECT_EQ(Form1->Label3->Bounds().left, 8);
  EXPECT_EQ(Form1->Edit2->Bounds().top, 30);
}

}  // namespace
}  // namespace zorvel::ui
