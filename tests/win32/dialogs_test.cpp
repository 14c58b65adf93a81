// The program's boxes on Win32, as the user sees them: inside the work area
// whatever the length of the path they show, a path wrapped after its
// separators, the four answers in their order with access keys, the whole
// text copied by Ctrl+C, and the box centred over its owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fixture_tree.h"
#include "ui/vcl/dialogs.h"
#include "ui/vcl/forms.h"
#include "ui/win32/native.h"

// After windows.h (native.h):
#include <shlobj.h>

namespace zorvel::vcl {
namespace {

constexpr int kTextId = 100;
constexpr int kDetailsId = 101;

const char kQuestion[] = "次のファイルを削除します。よろしいですか？\n\n";
const char kName[] = "目的のファイル.txt";

// A path of about `length` characters in folders of 20 characters, ending
// in kName.
std::string LongPath(std::size_t length) {
  std::string path = "C:\\";
  while (path.size() + 10 < length) path += "folder-of-twenty-ch\\";
  return path + kName;
}

std::wstring TextOf(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// `text` as the box's edit control holds it: UTF-16, CR LF.
std::wstring AsShown(const std::string& text) {
  std::wstring wide = win32::Wide(text);
  std::wstring shown;
  for (wchar_t c : wide) {
    if (c == L'\n') shown.push_back(L'\r');
    shown.push_back(c);
  }
  return shown;
}

// `text` without its line breaks: the box breaks its lines with CR LF where
// it wraps them.
std::wstring Unwrapped(std::wstring text) {
  for (std::size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at)) {
    text.erase(at, 2);
  }
  return text;
}

RECT WorkAreaOf(HWND hwnd) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
  return monitor.rcWork;
}

bool Inside(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The box's buttons, left to right.
std::vector<HWND> Buttons(HWND box) {
  std::vector<HWND> buttons;
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t window_class[16] = {};
    ::GetClassNameW(child, window_class, 16);
    if (::lstrcmpiW(window_class, L"Button") == 0 && ::IsWindowVisible(child)) {
      buttons.push_back(child);
    }
  }
  std::sort(buttons.begin(), buttons.end(), [](HWND a, HWND b) {
    RECT ra;
    RECT rb;
    ::GetWindowRect(a, &ra);
    ::GetWindowRect(b, &rb);
    return ra.left < rb.left;
  });
  return buttons;
}

std::function<void(HWND)>* pending = nullptr;

void CALLBACK OnBoxUp(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND box = ::GetActiveWindow();
  wchar_t window_class[16] = {};
  ::GetClassNameW(box, window_class, 16);
  if (pending == nullptr || ::lstrcmpW(window_class, L"#32770") != 0 || !::IsWindowVisible(box)) {
    return;  // not up yet
  }
  ::KillTimer(nullptr, timer);
  std::function<void(HWND)> action = std::move(*pending);
  pending = nullptr;
  action(box);
}

// Shows `request` in the real box and runs `action` on it once it is up;
// `action` must answer it. Returns the box's answer.
int WhileUp(const MessageRequest& request, std::function<void(HWND)> action) {
  pending = &action;
  ::SetTimer(nullptr, 0, 10, OnBoxUp);
  const int answer = NativeDialogs().ShowMessage(request);
  EXPECT_EQ(pending, nullptr) << "the box never came up";
  pending = nullptr;
  return answer;
}

void PressEscape(HWND box) {
  const HWND focus = ::GetFocus() != nullptr ? ::GetFocus() : box;
  ::PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 1);
  ::PostMessageW(focus, WM_CHAR, 27, 1);
}

MessageRequest Request(BoxIcon icon, bool yes_no, bool yes_to_all, std::string text) {
  MessageRequest request;
  request.caption = "Zorvel";
  request.icon = icon;
  request.yes_no = yes_no;
  request.yes_to_all = yes_to_all;
  request.text = std::move(text);
  return request;
}

TEST(DialogsWin32Test, EveryBoxFitsTheWorkAreaAndShowsTheFileNameOfAnyPath) {
  const struct {
    BoxIcon icon;
    bool yes_no;
    bool yes_to_all;
  } forms[] = {{BoxIcon::kQuestion, true, false},
               {BoxIcon::kQuestion, true, true},
               {BoxIcon::kWarning, false, false},
               {BoxIcon::kNone, false, false}};
  // 32,000: about the longest path this system has.
  const std::size_t lengths[] = {60, 1000, 32000};
  for (const std::size_t length : lengths) {
    const std::string text = kQuestion + LongPath(length);
    for (const auto& form : forms) {
      SCOPED_TRACE(testing::Message()
                   << "path of " << length << ", buttons " << form.yes_no + form.yes_to_all);
      WhileUp(Request(form.icon, form.yes_no, form.yes_to_all, text), [&](HWND box) {
        const RECT work = WorkAreaOf(box);
        RECT frame;
        ::GetWindowRect(box, &frame);
        EXPECT_TRUE(Inside(work, frame))
            << frame.right - frame.left << "x" << frame.bottom - frame.top;
        for (HWND button : Buttons(box)) {
          RECT rect;
          ::GetWindowRect(button, &rect);
          EXPECT_TRUE(Inside(frame, rect));
        }
        const std::wstring shown = Unwrapped(TextOf(::GetDlgItem(box, kTextId)));
        const std::wstring name = win32::Wide(kName);
        EXPECT_EQ(shown.substr(shown.size() - name.size()), name);
        EXPECT_EQ(shown.substr(0, 24), Unwrapped(AsShown(text)).substr(0, 24));
        const HWND details = ::GetDlgItem(box, kDetailsId);
        if (length <= 1000) {
          EXPECT_EQ(shown, Unwrapped(AsShown(text)));
          EXPECT_FALSE(::IsWindowVisible(details));
        } else {
          EXPECT_NE(shown.find(L'\u2026'), std::wstring::npos);
          EXPECT_TRUE(::IsWindowVisible(details));
          EXPECT_EQ(TextOf(details), AsShown(text));
        }
        PressEscape(box);
      });
    }
  }
}

TEST(DialogsWin32Test, ALongPathWrapsAfterItsSeparators) {
  const std::string path = LongPath(1000);
  WhileUp(Request(BoxIcon::kWarning, false, false, kQuestion + path), [&](HWND box) {
    // The text control holds the message as written, for a screen reader;
    // the lines drawn are broken where they wrap.
    EXPECT_EQ(TextOf(::GetDlgItem(box, kTextId)), AsShown(kQuestion + path));
    const std::wstring drawn = win32::DrawnTextOf(box);
    const std::wstring question = AsShown(kQuestion);
    ASSERT_EQ(drawn.substr(0, question.size()), question);
    const std::wstring shown = drawn.substr(question.size());
    EXPECT_EQ(Unwrapped(shown), win32::Wide(path));
    std::vector<std::wstring> lines;
    for (std::size_t start = 0;;) {
      const std::size_t end = shown.find(L"\r\n", start);
      lines.push_back(shown.substr(start, end - start));
      if (end == std::wstring::npos) break;
      start = end + 2;
    }
    EXPECT_GT(lines.size(), 3u);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      EXPECT_EQ(lines[i].back(), L'\\') << "line " << i;
    }
    PressEscape(box);
  });
  // A name wider than the box breaks where the line is full, never runs off.
  const std::string wide_name = "C:\\" + std::string(700, 'n');
  WhileUp(Request(BoxIcon::kWarning, false, false, wide_name), [&](HWND box) {
    EXPECT_EQ(TextOf(::GetDlgItem(box, kTextId)), win32::Wide(wide_name));
    EXPECT_EQ(Unwrapped(win32::DrawnTextOf(box)), win32::Wide(wide_name));
    EXPECT_NE(win32::DrawnTextOf(box).find(L"\r\n"), std::wstring::npos);
    RECT frame;
    ::GetWindowRect(box, &frame);
    EXPECT_TRUE(Inside(WorkAreaOf(box), frame));
    PressEscape(box);
  });
}

TEST(DialogsWin32Test, TheFourAnswersStandInOrderEachWithItsAccessKey) {
  const struct {
    wchar_t key;
    int answer;
  } keys[] = {{L'y', kIdYes}, {L'n', kIdNo}, {L'a', kIdYesToAll}, {L's', kIdAbort}};
  for (const auto& key : keys) {
    const int answer = WhileUp(Request(BoxIcon::kQuestion, true, true, "q"), [&](HWND box) {
      std::wstring captions;
      for (HWND button : Buttons(box)) captions += TextOf(button) + L" ";
      EXPECT_EQ(captions, win32::Wide("はい(&Y) いいえ(&N) すべてはい(&A) 中止(&S) "));
      EXPECT_EQ(::GetFocus(), Buttons(box).front());
      ::PostMessageW(::GetFocus(), WM_CHAR, key.key, 1);
    });
    EXPECT_EQ(answer, key.answer) << static_cast<char>(key.key);
  }
  // Enter takes the default, はい; Escape and the close box skip the file.
  EXPECT_EQ(WhileUp(Request(BoxIcon::kQuestion, true, true, "q"),
                    [](HWND) {
                      ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
                      ::PostMessageW(::GetFocus(), WM_CHAR, L'\r', 1);
                    }),
            kIdYes);
  EXPECT_EQ(WhileUp(Request(BoxIcon::kQuestion, true, true, "q"), PressEscape), kIdNo);
  EXPECT_EQ(WhileUp(Request(BoxIcon::kQuestion, true, true, "q"),
                    [](HWND box) { ::PostMessageW(box, WM_CLOSE, 0, 0); }),
            kIdNo);
  // A plain question dismissed is no answer at all, never a No.
  EXPECT_EQ(WhileUp(Request(BoxIcon::kQuestion, true, false, "q"), PressEscape), kIdCancel);
  EXPECT_EQ(WhileUp(Request(BoxIcon::kWarning, false, false, "w"), PressEscape), kIdOk);
}

TEST(DialogsWin32Test, CtrlCCopiesTheWholeTextNotTheShownOne) {
  const std::string text = kQuestion + LongPath(32000);
  WhileUp(Request(BoxIcon::kQuestion, true, true, text), [&](HWND box) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    const BYTE control = keys[VK_CONTROL];
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    ::SendMessageW(::GetFocus(), WM_KEYDOWN, 'C', 1);
    keys[VK_CONTROL] = control;
    ::SetKeyboardState(keys);
    std::wstring copied;
    if (::OpenClipboard(box)) {
      if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
          copied = chars;
          ::GlobalUnlock(data);
        }
      }
      ::CloseClipboard();
    }
    EXPECT_NE(copied.find(AsShown(text) + L"\r\n"), std::wstring::npos);
    EXPECT_NE(copied.find(win32::Wide("はい   いいえ   すべてはい   中止")), std::wstring::npos);
    EXPECT_EQ(copied.find(L'\u2026'), std::wstring::npos);
    PressEscape(box);
  });
}

TEST(DialogsWin32Test, TheBoxStaysCentredOverItsOwnerWhateverItsText) {
  auto owner = std::make_unique<TForm>();
  owner->SetBounds(380, 300, 520, 380);
  owner->Show();
  const HWND hwnd = owner->native()->hwnd;
  ::SetActiveWindow(hwnd);
  ProcessMessages();
  RECT frame;
  ::GetWindowRect(hwnd, &frame);
  const POINT centre{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
  for (const std::string& text : {std::string("short"), LongPath(900), std::string("s")}) {
    WhileUp(Request(BoxIcon::kQuestion, true, true, text), [&](HWND box) {
      RECT rect;
      ::GetWindowRect(box, &rect);
      EXPECT_LE(std::abs((rect.left + rect.right) / 2 - centre.x), 1) << rect.left;
      EXPECT_LE(std::abs((rect.top + rect.bottom) / 2 - centre.y), 1) << rect.top;
      PressEscape(box);
    });
    ::SetActiveWindow(hwnd);
  }
}

// The shell's item for the folder `path`, however long: parsed whole where
// the shell parses such a path, else parsed element by element below the
// nearest folder above it that it parses.
PIDLIST_ABSOLUTE ItemOf(const std::wstring& path) {
  if (PIDLIST_ABSOLUTE whole = ::ILCreateFromPathW(path.c_str())) {
    std::optional<std::wstring> back = win32::FolderPathOf(whole);
    if (back == path) return whole;
    ::ILFree(whole);
  }
  // An item made from the path's names alone, without looking the folders up.
  if (PIDLIST_ABSOLUTE simple = ::SHSimpleIDListFromPath(path.c_str())) {
    if (::ILGetSize(simple) > 0 && win32::FolderPathOf(simple) == path) return simple;
    ::ILFree(simple);
  }
  std::size_t known = path.size();
  PIDLIST_ABSOLUTE item = nullptr;
  while (item == nullptr) {
    known = path.find_last_of(L'\\', known - 1);
    if (known == std::wstring::npos || known < 3) return nullptr;
    if (known < MAX_PATH - 12) item = ::ILCreateFromPathW(path.substr(0, known).c_str());
  }
  for (std::size_t at = known + 1; at < path.size();) {
    const std::size_t end = std::min(path.find(L'\\', at), path.size());
    std::wstring name = path.substr(at, end - at);
    IShellFolder* folder = nullptr;
    PIDLIST_RELATIVE child = nullptr;
    HRESULT result = ::SHBindToObject(nullptr, item, nullptr, IID_IShellFolder,
                                      reinterpret_cast<void**>(&folder));
    if (SUCCEEDED(result)) {
      result = folder->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &child, nullptr);
      folder->Release();
    }
    if (FAILED(result)) {
      ::ILFree(item);
      return nullptr;
    }
    PIDLIST_ABSOLUTE longer = ::ILCombine(item, child);
    ::ILFree(child);
    ::ILFree(item);
    item = longer;
    at = end + 1;
  }
  return item;
}

// A folder chosen in the shell's dialog is named whole, however long its
// path: never its first MAX_PATH characters, which here name a sibling.
TEST(FolderChooserWin32Test, AChosenFolderOfAnyLengthIsNamedWhole) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  test::TempDir root;
  const std::wstring base = win32::Wide(root.path());
  const std::wstring first = base + L"\\" + std::wstring(150, L'a');
  const std::wstring deep = first + L"\\" + std::wstring(200, L'b') + L"\\長い名前のフォルダ";
  const std::wstring cut = deep.substr(0, MAX_PATH - 1);
  for (const std::wstring& folder : {first, deep.substr(0, deep.find_last_of(L'\\')), deep, cut}) {
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr)) << ::GetLastError();
  }
  ASSERT_GT(deep.size(), 365u);

  const struct {
    const char* what;
    std::wstring path;
  } cases[] = {{"short", first}, {"long", deep}};
  bool long_made = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PIDLIST_ABSOLUTE item = ItemOf(c.path);
    if (item == nullptr) {
      // Wine's shell makes no item of a folder MAX_PATH characters deep or
      // more (its folders keep their paths in MAX_PATH characters).
      ASSERT_GE(c.path.size(), static_cast<std::size_t>(MAX_PATH));
      long_made = false;
      continue;
    }
    EXPECT_EQ(win32::FolderPathOf(item), std::optional<std::wstring>(c.path));
    ::ILFree(item);
  }
  // An item outside the file system has no path.
  PIDLIST_ABSOLUTE computer = nullptr;
  ASSERT_TRUE(SUCCEEDED(::SHGetKnownFolderIDList(FOLDERID_ComputerFolder, 0, nullptr, &computer)));
  EXPECT_EQ(win32::FolderPathOf(computer), std::nullopt);
  ::ILFree(computer);
  ::CoUninitialize();
  if (!long_made) GTEST_SKIP() << "the shell here makes no item of a folder so deep";
}

}  // namespace
}  // namespace zorvel::vcl
