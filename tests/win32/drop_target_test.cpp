// What only Win32 does with files dropped on the main window: its OLE drop
// target given data objects as the shell makes them, with the shell's ID
// list (which alone holds paths past 260 characters), with CF_HDROP, or
// with both; a copy, never a move; nothing while an operation runs. And the
// tooltip window that shows a control's hint.
#include <gtest/gtest.h>

#include "ui/win32/native.h"
// After windows.h (native.h):
#include <commctrl.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/path_syntax.h"
#include "tests/support/windows_fixture.h"

namespace zorvel::ui {
namespace {

using test::TempDir;
using vcl::win32::Wide;

// A data object holding blocks of memory in the formats a drag offers.
class DragData final : public IDataObject {
 public:
  void Add(CLIPFORMAT format, std::string bytes) {
    formats_.emplace_back(format, std::move(bytes));
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IDataObject))) {
      *out = static_cast<IDataObject*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the test's stack.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* wanted, STGMEDIUM* medium) override {
    const std::string* bytes = Find(wanted);
    if (bytes == nullptr) return DV_E_FORMATETC;
    const HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes->size());
    std::memcpy(::GlobalLock(block), bytes->data(), bytes->size());
    ::GlobalUnlock(block);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* wanted) override {
    return Find(wanted) != nullptr ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  const std::string* Find(const FORMATETC* wanted) const {
    if ((wanted->tymed & TYMED_HGLOBAL) == 0) return nullptr;
    for (const auto& [format, bytes] : formats_) {
      if (format == wanted->cfFormat) return &bytes;
    }
    return nullptr;
  }

  std::vector<std::pair<CLIPFORMAT, std::string>> formats_;
};

// CF_HDROP of `paths`: the header, then each path in UTF-16 with its zero,
// and a zero after the last.
std::string HDrop(const std::vector<std::string>& paths) {
  DROPFILES header{};
  header.pFiles = sizeof header;
  header.fWide = TRUE;
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  for (const std::string& path : paths) {
    const std::wstring wide = Wide(path);
    bytes.append(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * sizeof(wchar_t));
  }
  bytes.append(sizeof(wchar_t), '\0');
  return bytes;
}

// The shell's item of `path`, or null when the shell has none to give.
PIDLIST_ABSOLUTE ItemOf(const std::string& path) {
  PIDLIST_ABSOLUTE item = nullptr;
  if (FAILED(::SHParseDisplayName(Wide(path).c_str(), nullptr, &item, 0, nullptr))) return nullptr;
  return item;
}

// The shell's ID list of `items`: the desktop's (empty) item as their
// folder, then each item in full.
std::string ShellIdList(const std::vector<PIDLIST_ABSOLUTE>& items) {
  const UINT count = static_cast<UINT>(items.size());
  std::vector<UINT> offsets(count + 2);
  offsets[0] = count;
  std::string body(sizeof(USHORT), '\0');  // the desktop: an empty list
  const std::size_t header = sizeof(UINT) * offsets.size();
  offsets[1] = static_cast<UINT>(header);
  for (UINT i = 0; i < count; ++i) {
    offsets[i + 2] = static_cast<UINT>(header + body.size());
    body.append(reinterpret_cast<const char*>(items[i]), ::ILGetSize(items[i]));
  }
  return std::string(reinterpret_cast<const char*>(offsets.data()), header) + body;
}

CLIPFORMAT ShellIdListFormat() {
  return static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(CFSTR_SHELLIDLIST));
}

// Drags `data` over the main window and drops it; the effects the target
// gave at the entry and at the drop. The messages the drop leaves are then
// processed.
std::pair<DWORD, DWORD> DragAndDrop(IDataObject* data) {
  IDropTarget* target = vcl::win32::DropTargetOf(Form1);
  const POINTL at{10, 10};
  DWORD entered = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  target->DragEnter(data, MK_LBUTTON, at, &entered);
  DWORD over = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  target->DragOver(MK_LBUTTON, at, &over);
  DWORD dropped = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  target->Drop(data, MK_LBUTTON, at, &dropped);
  vcl::ProcessMessages();
  return {entered, dropped};
}

class DropTargetTest : public test::WindowsTest {
 protected:
  static std::string Box(const std::string& path) {
    return vcl::FileNameText(NativePathSyntax().WithTrailingSeparator(path));
  }
};

TEST_F(DropTargetTest, TheShellsIdListComesFirstAndCfHdropServesWithoutIt) {
  TempDir dir;
  test::WriteFile(dir.Join("写真/one.jpg"));
  test::WriteFile(dir.Join("b/two.txt"));
  PIDLIST_ABSOLUTE item = ItemOf(dir.Join("写真"));
  ASSERT_NE(item, nullptr);

  DragData both;
  both.Add(ShellIdListFormat(), ShellIdList({item}));
  both.Add(CF_HDROP, HDrop({dir.Join("b/two.txt")}));
  EXPECT_EQ(DragAndDrop(&both), std::make_pair(DWORD{DROPEFFECT_COPY}, DWORD{DROPEFFECT_COPY}));
  EXPECT_EQ(Form1->Edit1->Text(), Box(dir.Join("写真")));

  // CF_HDROP alone: several paths, the first taken; a file gives its folder.
  DragData hdrop;
  hdrop.Add(CF_HDROP, HDrop({dir.Join("b/two.txt"), dir.Join("写真")}));
  EXPECT_EQ(DragAndDrop(&hdrop).second, DWORD{DROPEFFECT_COPY});
  EXPECT_EQ(Form1->Edit1->Text(), Box(dir.Join("b")));
  ::ILFree(item);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(Form1->ListBox1->Count(), 0);
}

TEST_F(DropTargetTest, APathPastTheOrdinaryLimitComesThroughTheIdList) {
  TempDir dir;
  const std::string name(200, 'd');
  const std::string file = test::MakeDeepChain(dir.path(), 3, name, "leaf.txt");
  const std::string folder = file.substr(0, file.rfind('\\'));
  ASSERT_GT(folder.size(), 600u);
  PIDLIST_ABSOLUTE item = ItemOf(folder);
  if (item == nullptr) GTEST_SKIP() << "the shell gives no item for a path of " << folder.size();
  DragData data;
  data.Add(ShellIdListFormat(), ShellIdList({item}));
  const std::vector<std::string> paths = vcl::win32::DraggedPaths(&data);
  ::ILFree(item);
  if (paths.empty() && test::IsWine())
    GTEST_SKIP() << "Wine's shell gives no path for an item past 260 characters";
  EXPECT_EQ(paths, std::vector<std::string>{folder});
  EXPECT_EQ(DragAndDrop(&data).second, DWORD{DROPEFFECT_COPY});
  EXPECT_EQ(Form1->Edit1->Text(), Box(folder));
}

TEST_F(DropTargetTest, NoDropWhileAnOperationRunsOrWithoutPaths) {
  TempDir dir;
  Form1->Edit1->SetText("kept");
  DragData hdrop;
  hdrop.Add(CF_HDROP, HDrop({dir.path()}));
  Form1->SetOperationState(Form1->Button2, false);
  const auto busy = DragAndDrop(&hdrop);
  Form1->SetOperationState(Form1->Button2, true);
  EXPECT_EQ(busy, std::make_pair(DWORD{DROPEFFECT_NONE}, DWORD{DROPEFFECT_NONE}));
  EXPECT_EQ(Form1->Edit1->Text(), "kept");

  DragData text;
  text.Add(CF_UNICODETEXT, std::string("x\0\0", 4));
  EXPECT_EQ(DragAndDrop(&text).second, DWORD{DROPEFFECT_NONE});
  EXPECT_EQ(Form1->Edit1->Text(), "kept");

  // A move only: never taken, so the shell never removes what it dragged.
  IDropTarget* target = vcl::win32::DropTargetOf(Form1);
  DWORD effect = DROPEFFECT_MOVE;
  target->DragEnter(&hdrop, MK_LBUTTON, POINTL{10, 10}, &effect);
  EXPECT_EQ(effect, DWORD{DROPEFFECT_NONE});
  target->DragLeave();
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(DropTargetTest, AHintIsOneToolOfTheFormsTooltipWindow) {
  Form1->GroupBox2->SetHint("長さ: 3 文字 / 6 バイト");
  const HWND tooltip = Form1->native()->tooltip;
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(::SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);
  wchar_t text[80] = {};
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = Form1->native()->hwnd;
  tool.uId = reinterpret_cast<UINT_PTR>(Form1->GroupBox2->native()->hwnd);
  tool.lpszText = text;
  ::SendMessageW(tooltip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(vcl::win32::Utf8(text, std::wcslen(text)), "長さ: 3 文字 / 6 バイト");
  Form1->GroupBox2->SetHint("");
  EXPECT_EQ(::SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

}  // namespace
}  // namespace zorvel::ui
