// Files and folders dropped on a form from the shell: an OLE drop target
// per form that reads the drag's shell ID list or its CF_HDROP.
#include "ui/win32/native.h"
// After windows.h (native.h):
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwchar>
#include <string>
#include <vector>

namespace zorvel::vcl {

namespace win32 {

namespace {

// The longest path the system takes, in UTF-16 units, with its terminator.
constexpr DWORD kLongestPath = 32768;

// The file-system path of the shell item `item`, empty when it has none (a
// printer, the control panel). The Ex call takes a buffer long enough for
// any path; the name call is the other way the shell offers.
std::string PathOfItem(PCIDLIST_ABSOLUTE item) {
  std::wstring buffer(kLongestPath, L'\0');
  if (::SHGetPathFromIDListEx(item, buffer.data(), kLongestPath, GPFIDL_DEFAULT))
    return Utf8(buffer.c_str(), std::wcslen(buffer.c_str()));
  PWSTR name = nullptr;
  if (SUCCEEDED(::SHGetNameFromIDList(item, SIGDN_FILESYSPATH, &name)) && name != nullptr) {
    std::string path = Utf8(name, std::wcslen(name));
    ::CoTaskMemFree(name);
    return path;
  }
  return {};
}

// The paths of the shell's ID list of the drag: its folder's item followed
// by each item's, relative to it.
std::vector<std::string> ShellIdListPaths(IDataObject* data) {
  std::vector<std::string> paths;
  static const auto format = static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(CFSTR_SHELLIDLIST));
  FORMATETC wanted{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (format == 0 || FAILED(data->GetData(&wanted, &medium))) return paths;
  const SIZE_T size = ::GlobalSize(medium.hGlobal);
  const auto* base = static_cast<const BYTE*>(::GlobalLock(medium.hGlobal));
  if (base != nullptr && size >= sizeof(CIDA)) {
    const auto* ida = reinterpret_cast<const CIDA*>(base);
    const SIZE_T offsets_end = sizeof(UINT) * (static_cast<SIZE_T>(ida->cidl) + 2);
    // Every offset inside the block; an item list is read no further than
    // its end-marking zero, which the shell always writes.
    bool inside = offsets_end <= size;
    for (UINT i = 0; inside && i <= ida->cidl; ++i) inside = ida->aoffset[i] < size;
    if (inside) {
      const auto folder = reinterpret_cast<PCIDLIST_ABSOLUTE>(base + ida->aoffset[0]);
      for (UINT i = 1; i <= ida->cidl; ++i) {
        const auto child = reinterpret_cast<PCUIDLIST_RELATIVE>(base + ida->aoffset[i]);
        PIDLIST_ABSOLUTE item = ::ILCombine(folder, child);
        if (item == nullptr) continue;
        std::string path = PathOfItem(item);
        ::ILFree(item);
        if (!path.empty()) paths.push_back(std::move(path));
      }
    }
  }
  if (base != nullptr) ::GlobalUnlock(medium.hGlobal);
  ::ReleaseStgMedium(&medium);
  return paths;
}

// The paths of the drag's CF_HDROP.
std::vector<std::string> HDropPaths(IDataObject* data) {
  std::vector<std::string> paths;
  FORMATETC wanted{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&wanted, &medium))) return paths;
  const auto drop = static_cast<HDROP>(medium.hGlobal);
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0) continue;
    std::wstring path(static_cast<std::size_t>(length) + 1, L'\0');
    const UINT got = ::DragQueryFileW(drop, i, path.data(), length + 1);
    if (got > 0) paths.push_back(Utf8(path.data(), got));
  }
  ::ReleaseStgMedium(&medium);
  return paths;
}

class DropTarget final : public IDropTarget {
 public:
  explicit DropTarget(TForm* form) : form_(form) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IDropTarget))) {
      *out = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const long left = --references_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    holds_paths_ = data != nullptr && !DraggedPaths(data).empty();
    *effect = Effect(*effect);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = Effect(*effect);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    holds_paths_ = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    std::vector<std::string> paths;
    if (data != nullptr) paths = DraggedPaths(data);
    holds_paths_ = !paths.empty();
    *effect = Effect(*effect);
    holds_paths_ = false;
    if (*effect == DROPEFFECT_NONE || form_ == nullptr) return S_OK;
    // Handed on once the drop has ended: the shell does not wait on a box
    // the form may show.
    form_->native()->dropped = std::move(paths);
    ::PostMessageW(form_->native()->hwnd, kDroppedFilesMessage, 0, 0);
    return S_OK;
  }

  // The form goes before its target, which the system may still hold.
  void Detach() { form_ = nullptr; }

 private:
  ~DropTarget() = default;

  // A copy or a link, never a move: the shell must not remove what it
  // dragged. None while the form takes no files: an operation runs, or a
  // modal window keeps it disabled.
  DWORD Effect(DWORD allowed) const {
    if (!holds_paths_ || form_ == nullptr || !::IsWindowEnabled(form_->native()->hwnd) ||
        !form_->TakesDroppedFiles()) {
      return DROPEFFECT_NONE;
    }
    if (allowed & DROPEFFECT_COPY) return DROPEFFECT_COPY;
    if (allowed & DROPEFFECT_LINK) return DROPEFFECT_LINK;
    return DROPEFFECT_NONE;
  }

  TForm* form_;
  long references_ = 1;
  bool holds_paths_ = false;
};

}  // namespace

std::vector<std::string> DraggedPaths(IDataObject* data) {
  std::vector<std::string> paths = ShellIdListPaths(data);
  if (paths.empty()) paths = HDropPaths(data);
  return paths;
}

void MakeDropTarget(TForm* form) {
  auto* target = new DropTarget(form);
  form->native()->drop_target = target;
  // Without OLE (a program that did not set it up) the form only takes no
  // drops from the shell.
  ::RegisterDragDrop(form->native()->hwnd, target);
}

void ReleaseDropTarget(TControl::Native* form) {
  if (form->drop_target == nullptr) return;
  ::RevokeDragDrop(form->hwnd);
  auto* target = static_cast<DropTarget*>(form->drop_target);
  target->Detach();
  target->Release();
  form->drop_target = nullptr;
}

IDropTarget* DropTargetOf(TForm* form) { return form->native()->drop_target; }

}  // namespace win32

}  // namespace zorvel::vcl
