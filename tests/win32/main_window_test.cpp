// The program's windows as the screen shows them on Win32: after any resize
// each control looks as a full repaint draws it, and in a font wider than
// the designed one no caption runs into the control after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fixture_tree.h"
#include "tests/support/scripted_vcl_dialogs.h"
#include "tests/support/toolkit.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/Unit3.h"
#include "ui/forms/app.h"
#include "ui/win32/native.h"

namespace zorvel::ui {
namespace {

// The client area of a window as the screen shows it now.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<DWORD> pixels;  // rows top down

  DWORD At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

Picture Capture(HWND hwnd) {
  RECT client;
  ::GetClientRect(hwnd, &client);
  Picture picture{client.right, client.bottom, {}};
  picture.pixels.resize(static_cast<std::size_t>(picture.width) *
                        static_cast<std::size_t>(picture.height));
  const HDC window = ::GetDC(hwnd);
  const HDC memory = ::CreateCompatibleDC(window);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, picture.width, picture.height, window, 0, 0, SRCCOPY);
  ::GdiFlush();
  const auto* from = static_cast<const DWORD*>(bits);
  picture.pixels.assign(from, from + picture.pixels.size());
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(hwnd, window);
  return picture;
}

// Lets the windows handle what the last change caused (sizes, paints), the
// X server's answers included.
void Settle() {
  for (int round = 0; round < 10; ++round) {
    vcl::ProcessMessages();
    ::Sleep(20);
  }
}

// A control's rectangle in the client pixels of its form.
RECT RectInForm(const vcl::TControl* control, HWND form) {
  RECT rect;
  ::GetWindowRect(control->native()->hwnd, &rect);
  ::MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Every control `container` holds, depth first.
void CollectControls(const vcl::TWinControl* container, std::vector<const vcl::TControl*>* out) {
  for (const vcl::TControl* child : container->Controls()) {
    out->push_back(child);
    if (child->native()->kind == vcl::NativeKind::kGroupBox)
      CollectControls(static_cast<const vcl::TWinControl*>(child), out);
  }
}

class MainWindowWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    test::CreateWindows(settings_dir.Join("zorvel"));
    Form1->Show();
    // The pointer off the window: a control under it may draw itself hot.
    ::SetCursorPos(0, 0);
    Settle();
  }
  void TearDown() override { test::DestroyWindows(); }

  static HWND Window() { return Form1->native()->hwnd; }

  // The controls whose pixels differ from those a full repaint of the whole
  // window draws, with how many differ.
  static std::vector<std::string> UnlikeAFullRepaint() {
    const Picture shown = Capture(Window());
    ::RedrawWindow(Window(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    Settle();
    const Picture repainted = Capture(Window());
    std::vector<std::string> unlike;
    if (shown.width != repainted.width || shown.height != repainted.height) {
      unlike.emplace_back("the window's size");
      return unlike;
    }
    std::vector<const vcl::TControl*> controls;
    CollectControls(Form1, &controls);
    for (const vcl::TControl* control : controls) {
      // Its caret blinks.
      if (control == Form1->Edit1) continue;
      const RECT rect = RectInForm(control, Window());
      int differing = 0;
      for (int y = std::max<LONG>(rect.top, 0); y < std::min<LONG>(rect.bottom, shown.height);
           ++y) {
        for (int x = std::max<LONG>(rect.left, 0); x < std::min<LONG>(rect.right, shown.width);
             ++x) {
          if (shown.At(x, y) != repainted.At(x, y)) ++differing;
        }
      }
      if (differing > 0) unlike.push_back(control->Name() + ": " + std::to_string(differing));
    }
    return unlike;
  }

  test::TempDir settings_dir;
  test::ScriptedVclDialogs dialogs;
};

// Anchored controls move and grow at each resize: the folder button, the
// panel with its captions, the count line and the operations group must be
// drawn whole where they now are, not left as the pixels that were there.
TEST_F(MainWindowWin32Test, EveryControlIsPaintedWholeAfterEachResize) {
  Form1->Edit2->SetText("全 1,234 ファイル");
  Settle();
  const struct {
    const char* step;
    void (*act)();
  } steps[] = {
      {"larger", [] { Form1->SetClientSize(820, 520); }},
      {"maximised", [] { ::ShowWindow(Window(), SW_MAXIMIZE); }},
      {"restored", [] { ::ShowWindow(Window(), SW_RESTORE); }},
      {"back to the designed size",
       [] { Form1->SetClientSize(TForm1::kDesignWidth, TForm1::kDesignHeight); }},
      {"wider only", [] { Form1->SetClientSize(760, TForm1::kDesignHeight); }},
      {"taller only", [] { Form1->SetClientSize(760, 560); }},
  };
  for (const auto& [step, act] : steps) {
    SCOPED_TRACE(step);
    act();
    Settle();
    EXPECT_EQ(UnlikeAFullRepaint(), std::vector<std::string>{});
  }
}

// The settings and version windows are owned by the main window, so that a
// click on the main window while either is open leaves it in front of it.
TEST_F(MainWindowWin32Test, TheSettingsAndVersionWindowsAreOwnedByTheMainWindow) {
  for (vcl::TForm* form : {static_cast<vcl::TForm*>(Form2), static_cast<vcl::TForm*>(Form3)}) {
    SCOPED_TRACE(form->Caption());
    EXPECT_EQ(::GetWindow(form->native()->hwnd, GW_OWNER), Window());
  }
}

// In the designed font (here its stand-in of the same metrics class, a pixel
// taller a line) the explanations keep to their three lines and nothing
// under them moves.
TEST_F(MainWindowWin32Test, TheSettingsControlsStayAtTheirDesignedPlacesInTheDesignedFont) {
  // Their tops and heights: a list whose widest item needs more room moves
  // them right, which is the lists' own rule.
  const struct {
    const vcl::TControl* control;
    int top;
  } placed[] = {
      {Form2->Edit3, 67}, {Form2->Button3, 67}, {Form2->Button4, 96},
      {Form2->Edit4, 67}, {Form2->Button5, 67}, {Form2->Button6, 96},
      {Form2->Edit5, 67}, {Form2->Button7, 67}, {Form2->Button8, 96},
  };
  for (const auto& [control, top] : placed) {
    SCOPED_TRACE(control->Name());
    EXPECT_EQ(control->Bounds().top, top);
    EXPECT_EQ(control->Bounds().height, 20);
  }
  for (const vcl::TLabel* label : {Form2->Label5, Form2->Label6, Form2->Label7}) {
    SCOPED_TRACE(label->Name());
    EXPECT_LE(label->Bounds().top + label->Bounds().height, 67 - 4);
  }
}

// Where the designed font is missing the system draws the windows in
// another, often wider one (here a Japanese font whose kana are all full
// width). The captions are measured in it and push the controls after them.
class WideFontWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    designed_face_ = vcl::win32::SetWindowFontFace(L"Noto Sans CJK JP");
    test::CreateWindows(settings_dir.Join("zorvel"));
    Form1->Show();
    Settle();
  }
  void TearDown() override {
    test::DestroyWindows();
    vcl::win32::SetWindowFontFace(designed_face_);
  }

  test::TempDir settings_dir;
  test::ScriptedVclDialogs dialogs;

 private:
  std::wstring designed_face_;
};

TEST_F(WideFontWin32Test, TheMainWindowsCaptionsPushTheControlsAfterThem) {
  // The font is wider than the designed room indeed: "ファイルリスト" reaches
  // past where the check box was designed.
  const vcl::TBounds list_caption = Form1->Label1->Bounds();
  ASSERT_GT(list_caption.left + list_caption.width, 88 - 4);

  const struct {
    const vcl::TControl* caption;
    const vcl::TControl* after;
  } rows[] = {
      {Form1->Label6, Form1->Edit1},
      {Form1->Label1, Form1->CheckBox1},
      {Form1->Label2, Form1->Edit2},
      {Form1->Label3, Form1->Label_FileSize},
      {Form1->Label_FileSize, Form1->Label4},
      {Form1->Label4, Form1->Label_CreateDate},
      {Form1->Label_CreateDate, Form1->Label5},
      {Form1->Label5, Form1->Label_UpdateDate},
  };
  for (const auto& [caption, after] : rows) {
    SCOPED_TRACE(after->Name());
    const vcl::TBounds c = caption->Bounds();
    EXPECT_LT(c.left + c.width, after->Bounds().left);
  }
  // The boxes keep their right edges; the count line keeps room for itself.
  const vcl::TBounds folder = Form1->Edit1->Bounds();
  const vcl::TBounds content = Form1->Edit2->Bounds();
  EXPECT_EQ(folder.left + folder.width, 497);
  EXPECT_EQ(content.left + content.width, 553);
  EXPECT_GT(content.width, 400);
}

// The caption of each push button in `container`, depth first, that its
// button cuts: wider than the button's inside in the font it is drawn in.
void CollectCutCaptions(const vcl::TWinControl* container, std::vector<std::string>* cut) {
  for (const vcl::TControl* child : container->Controls()) {
    const vcl::NativeKind kind = child->native()->kind;
    if (kind == vcl::NativeKind::kGroupBox)
      CollectCutCaptions(static_cast<const vcl::TWinControl*>(child), cut);
    if (kind != vcl::NativeKind::kButton) continue;
    const HWND hwnd = child->native()->hwnd;
    const std::wstring caption =
        vcl::win32::Wide(static_cast<const vcl::TButton*>(child)->Caption());
    const HDC dc = ::GetDC(hwnd);
    const HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, 0, 0};
    ::DrawTextW(dc, caption.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE);
    ::SelectObject(dc, old);
    ::ReleaseDC(hwnd, dc);
    RECT client;
    ::GetClientRect(hwnd, &client);
    // The frame takes an edge at each side.
    if (needed.right + 2 * ::GetSystemMetrics(SM_CXEDGE) > client.right)
      cut->push_back(child->Name() + " " + static_cast<const vcl::TButton*>(child)->Caption());
    // And the button stays inside its parent.
    RECT parent;
    ::GetClientRect(::GetParent(hwnd), &parent);
    if (const LONG right = RectInForm(child, ::GetParent(hwnd)).right; right > parent.right) {
      cut->push_back(child->Name() + " outside its parent: " + std::to_string(right) + " > " +
                     std::to_string(parent.right));
    }
  }
}

// Saves the client area of `hwnd` as a 32-bit BMP file at `path`.
void SaveBitmap(HWND hwnd, const std::string& path) {
  const Picture picture = Capture(hwnd);
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = picture.width;
  info.biHeight = -picture.height;
  info.biPlanes = 1;
  info.biBitCount = 32;
  info.biCompression = BI_RGB;
  const DWORD bytes = static_cast<DWORD>(picture.pixels.size() * sizeof(DWORD));
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + bytes;
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    std::fwrite(picture.pixels.data(), 1, bytes, out);
    std::fclose(out);
  }
}

void MoveToDpi(vcl::TForm* form, int dpi) {
  const HWND hwnd = form->native()->hwnd;
  RECT outer;
  RECT client;
  ::GetWindowRect(hwnd, &outer);
  ::GetClientRect(hwnd, &client);
  const int frame_width = (outer.right - outer.left) - client.right;
  const int frame_height = (outer.bottom - outer.top) - client.bottom;
  RECT suggested{outer.left, outer.top,
                 outer.left + ::MulDiv(form->ClientWidth(), dpi, 96) + frame_width,
                 outer.top + ::MulDiv(form->ClientHeight(), dpi, 96) + frame_height};
  ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// "長いファイル名のみ選択" and the other buttons' captions, in the wider font,
// at 96 and at 144 dots per inch: each button widens to its caption and
// pushes the buttons after it; none leaves its group. With
// ZORVEL_SCREENSHOTS set to a folder, each window is saved there as seen.
TEST_F(WideFontWin32Test, EveryButtonShowsItsCaptionWhole) {
  const char* screenshots = std::getenv("ZORVEL_SCREENSHOTS");
  Form2->Show();
  Form3->Show();
  for (const int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    const std::pair<vcl::TForm*, const char*> forms[] = {
        {Form1, "main"}, {Form2, "settings"}, {Form3, "version"}};
    for (const auto& [form, name] : forms) {
      MoveToDpi(form, dpi);
      Settle();
      std::vector<std::string> cut;
      CollectCutCaptions(form, &cut);
      EXPECT_EQ(cut, std::vector<std::string>{}) << form->Caption();
      if (screenshots != nullptr) {
        SaveBitmap(form->native()->hwnd,
                   std::string(screenshots) + "\\" + name + "-" + std::to_string(dpi) + ".bmp");
      }
    }
  }
  // The row of selection buttons keeps its order, each clear of the next.
  const vcl::TButton* row[] = {Form1->Button4, Form1->Button6, Form1->Button7, Form1->Button8};
  for (std::size_t i = 1; i < std::size(row); ++i) {
    const vcl::TBounds before = row[i - 1]->Bounds();
    EXPECT_LT(before.left + before.width, row[i]->Bounds().left) << row[i]->Name();
  }
  Form3->Close();
  Form2->Close();
}

// ".jpeg" must not read ".jpe", nor ".midi" ".mid": every item of the
// settings window's lists fits the list's room in the font it is drawn in.
TEST_F(WideFontWin32Test, TheSettingsListsShowEveryItemWhole) {
  for (const vcl::TListBox* list : {Form2->ListBox1, Form2->ListBox2, Form2->ListBox3}) {
    SCOPED_TRACE(list->Name());
    const HWND hwnd = list->native()->hwnd;
    RECT client;
    ::GetClientRect(hwnd, &client);
    const HDC dc = ::GetDC(hwnd);
    const HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    ASSERT_GT(list->Count(), 0);
    for (int i = 0; i < list->Count(); ++i) {
      const std::wstring item = vcl::win32::Wide(list->Item(i));
      SIZE size{};
      ::GetTextExtentPoint32W(dc, item.c_str(), static_cast<int>(item.size()), &size);
      // The list draws its items a pixel or two in from its edge.
      EXPECT_LE(size.cx + 2, client.right) << list->Item(i);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(hwnd, dc);
    // What stands right of the list stays clear of it.
    const vcl::TBounds b = list->Bounds();
    for (const vcl::TControl* control : list->Parent()->Controls()) {
      if (control == list) continue;
      EXPECT_GT(control->Bounds().left, b.left + b.width) << control->Name();
    }
  }
}

// "…画像ファイルとします。" needs more lines in the wider font than its designed
// room holds: the whole explanation shows (its last "す。" too), and the
// entry box, the add button and the remove button stand below it, apart.
TEST_F(WideFontWin32Test, TheSettingsExplanationsPushTheControlsBelowThem) {
  const struct {
    const vcl::TGroupBox* group;
    const vcl::TLabel* label;
    const vcl::TControl* edit;
    const vcl::TControl* add;
    const vcl::TControl* remove;
  } groups[] = {{Form2->GroupBox4, Form2->Label5, Form2->Edit3, Form2->Button3, Form2->Button4},
                {Form2->GroupBox5, Form2->Label6, Form2->Edit4, Form2->Button5, Form2->Button6},
                {Form2->GroupBox6, Form2->Label7, Form2->Edit5, Form2->Button7, Form2->Button8}};
  for (const auto& [group, label, edit, add, remove] : groups) {
    SCOPED_TRACE(label->Name());
    const vcl::TBounds l = label->Bounds();
    // The font is wider than the designed room indeed.
    ASSERT_GT(l.height, 36);
    // Every line of the caption fits inside the label.
    const HWND hwnd = label->native()->hwnd;
    const std::wstring text = vcl::win32::Wide(label->Caption());
    const HDC dc = ::GetDC(hwnd);
    const HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    RECT client;
    ::GetClientRect(hwnd, &client);
    RECT needed{0, 0, client.right, 0};
    ::DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(hwnd, dc);
    EXPECT_LE(needed.bottom, client.bottom);

    const vcl::TBounds e = edit->Bounds();
    const vcl::TBounds a = add->Bounds();
    const vcl::TBounds r = remove->Bounds();
    EXPECT_GT(e.top, l.top + l.height);
    EXPECT_EQ(a.top, e.top);
    EXPECT_GT(r.top, e.top + e.height);
    // The group grows to hold the remove button whole, with its designed
    // room below it.
    const vcl::TBounds g = group->Bounds();
    EXPECT_EQ(g.height, r.top + r.height + TForm2::kRemoveButtonMargin);
  }
  // The threshold's explanation shows whole inside its group, which stands
  // above the extension groups.
  const vcl::TBounds explanation = Form2->Label2->Bounds();
  const vcl::TBounds threshold = Form2->GroupBox3->Bounds();
  EXPECT_LE(explanation.top + explanation.height + TForm2::kLabelMargin, threshold.height);
  EXPECT_LT(threshold.top + threshold.height, Form2->GroupBox4->Bounds().top);
  // The settings group and the window grew with them, and the two buttons
  // stand below, inside the window.
  const vcl::TBounds outer = Form2->GroupBox1->Bounds();
  EXPECT_GE(outer.top + outer.height,
            Form2->GroupBox4->Bounds().top + Form2->GroupBox4->Bounds().height);
  for (const vcl::TControl* button : {static_cast<const vcl::TControl*>(Form2->Button1),
                                      static_cast<const vcl::TControl*>(Form2->Button2)}) {
    const vcl::TBounds b = button->Bounds();
    EXPECT_GT(b.top, outer.top + outer.height);
    EXPECT_LE(b.top + b.height, Form2->ClientHeight());
  }
}

}  // namespace
}  // namespace zorvel::ui
