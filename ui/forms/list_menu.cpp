// The file list's context menu: the paths to the clipboard, the list saved as
// CSV, a file's folder in the file manager. Every item waits for the idle
// state; the save holds the busy state only while it writes.
#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <system_error>

#include "core/list_csv.h"
#include "core/list_save.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/deletion_run.h"
#include "ui/forms/messages.h"
#include "ui/forms/yield.h"
#include "ui/vcl/dialogs.h"
#include "ui/vcl/shell.h"

namespace zorvel::ui {

namespace {

// The menu's items, in the order they stand. An item is one line here:
// its caption, its handler, and whether it needs an entry in the list.
struct ListMenuEntry {
  const char* caption;
  void (TForm1::*click)();
  bool needs_entry;
};

constexpr ListMenuEntry kListMenu[] = {
    {"パスをコピー(&C)", &TForm1::CopyPathsClick, true},
    {"一覧を保存(&S)...", &TForm1::SaveListClick, false},
    {"選択したファイルの一覧を保存(&L)...", &TForm1::SaveSelectedListClick, false},
    {"フォルダを開く(&O)", &TForm1::OpenFolderClick, true},
    {"選択したファイルを移動(&M)...", &TForm1::MoveSelectedFiles, true},
};

// The name the save dialog proposes.
constexpr char kListFileName[] = "zorvel-一覧.csv";

// The CSV is written in blocks of about this many bytes: a few hundred calls
// for a million entries.
constexpr std::size_t kWriteBlock = std::size_t{4} << 20;
// Entries handed to the line makers at a time, and how many such batches may
// wait for them before the save waits for the oldest: a batch takes a worker
// some milliseconds.
constexpr std::size_t kBatchEntries = 2048;
constexpr std::size_t kBatchesAhead = 16;

}  // namespace

void TForm1::CreateListMenu() {
  popup_menu_ = std::make_unique<vcl::TPopupMenu>();
  PopupMenu1 = popup_menu_.get();
  for (const ListMenuEntry& entry : kListMenu)
    PopupMenu1->Add(entry.caption, Handler(this, entry.click));
  PopupMenu1->OnPopup = Handler(this, &TForm1::PopupMenu1Popup);
  ListBox1->SetPopupMenu(PopupMenu1);
  PopupMenu1Popup();
}

void TForm1::PopupMenu1Popup() {
  if (popup_menu_ == nullptr) return;
  // Button2 stands for the idle state: every operation disables it.
  const bool idle = Button2->Enabled();
  const bool any = ListBox1->Count() > 0;
  for (int i = 0; i < PopupMenu1->Count(); ++i)
    PopupMenu1->Item(i)->SetEnabled(idle && (!kListMenu[i].needs_entry || any));
}

void TForm1::CopyPathsClick() {
  std::string lines;
  if (ListBox1->SelCount() == 0) {
    const int current = ListBox1->ItemIndex();
    if (current < 0) return;
    lines = EntryText(current).str();
  } else {
    for (int row = ListBox1->FirstSelected(); row >= 0 && row < ListBox1->Count(); ++row) {
      if (!ListBox1->Selected(row)) continue;
      if (!lines.empty()) lines += '\n';
      EntryText(row).AppendTo(&lines);
    }
  }
  // Decoded in one piece: "\n" is the same byte in every encoding a locale
  // may have, so the lines come out as each entry's own text.
  if (!vcl::SetClipboardText(vcl::FileNameText(lines)))
    ProgramMessageBox("クリップボードにコピーできませんでした。", kMbWarning);
}

void TForm1::SaveListClick() { SaveList(false); }

void TForm1::SaveSelectedListClick() { SaveList(true); }

void TForm1::SaveList(bool only_selected) {
  const std::optional<std::string> chosen = vcl::CurrentDialogs().ChooseFileToSave(
      this, only_selected ? "選択したファイルの一覧を保存" : "一覧を保存", kListFileName);
  if (!chosen || chosen->empty()) return;
  const std::string path = vcl::FileNameOfText(*chosen);

  SysResult result;
  bool cancelled = false;
  long long written = 0;
  {
    BusyScope busy(this, nullptr);
    ReplacingFile file;
    result = file.Create(path);
    const long long total = only_selected ? ListBox1->SelCount() : ListBox1->Count();
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_progress;
    auto show_progress = [&] {
      Edit2->SetText("保存中 " + GroupedNumber(written) + " / " + GroupedNumber(total));
      last_progress = Clock::now();
    };
    if (result.ok()) show_progress();
    std::string block = CsvFileStart();
    block.reserve(kWriteBlock + (std::size_t{1} << 20));
    // The lines are made on worker threads (a lookup per file is most of the
    // work) while this loop gathers the entries and keeps the window live.
    CsvLineMaker lines;
    CsvBatch batch;
    auto take_lines = [&](bool wait) {
      while (result.ok()) {
        const std::size_t taken = lines.Take(&block, wait);
        if (taken == 0) return;
        written += static_cast<long long>(taken);
        if (block.size() >= kWriteBlock) {
          result = file.Write(block);
          block.clear();
        }
        if (wait) return;
      }
    };
    for (int first = 0; result.ok() && first < ListBox1->Count();) {
      // No message is processed within a run of rows, so the entries and the
      // flags read here stay as they are; the user may change the selection
      // between runs, and the save takes each row's flag as it reaches it.
      const int end = std::min(ListBox1->Count(), first + StepsBeforeYield());
      for (int row = first; row < end; ++row) {
        if (only_selected && !ListBox1->Selected(row)) continue;
        EntryText(row).AppendTo(&batch.paths);
        batch.ends.push_back(batch.paths.size());
      }
      if (batch.size() >= kBatchEntries) {
        lines.Give(std::move(batch));
        batch = CsvBatch{};
      }
      // Waits only when the workers fall behind, for one batch at most.
      take_lines(lines.waiting() > kBatchesAhead);
      if (Clock::now() - last_progress >= std::chrono::milliseconds(kProgressIntervalMs))
        show_progress();
      if (YieldAndTakeCancel(nullptr, end - first)) {
        cancelled = true;
        break;
      }
      first = end;
    }
    lines.Give(std::move(batch));
    // The last batches, one wait at a time, the window live between them.
    while (result.ok() && !cancelled && lines.waiting() > 0) {
      take_lines(true);
      if (Clock::now() - last_progress >= std::chrono::milliseconds(kProgressIntervalMs))
        show_progress();
      if (YieldAndTakeCancel(nullptr, StepsBeforeYield())) cancelled = true;
    }
    if (result.ok() && !cancelled) result = file.Write(block);
    // Flushing a large file to the disk can take a long time on a slow one:
    // it runs aside, the window live meanwhile; a cancel still applies.
    if (result.ok() && !cancelled) {
      std::future<SysResult> flushed;
      try {
        flushed = std::async(std::launch::async, [&file] { return file.Flush(); });
      } catch (const std::system_error&) {
        flushed = std::async(std::launch::deferred, [&file] { return file.Flush(); });
      }
      while (flushed.wait_for(std::chrono::milliseconds(5)) == std::future_status::timeout) {
        if (YieldAndTakeCancel(nullptr, StepsBeforeYield())) cancelled = true;
      }
      result = flushed.get();
    }
    if (result.ok() && !cancelled) result = file.Commit();
    // A cancelled or failed save leaves nothing behind.
    file.Abandon();
  }
  if (cancelled) {
    Edit2->SetText("一覧の保存をキャンセルしました。");
  } else if (!result.ok()) {
    Edit2->SetText("一覧を保存できませんでした。");
    ShowSystemError(result.native, path);
  } else {
    Edit2->SetText(GroupedNumber(written) + " 件を「" + vcl::FileNameText(path) +
                   "」に保存しました。");
  }
}

void TForm1::OpenFolderClick() {
  int row = ListBox1->ItemIndex();
  if (row < 0) row = ListBox1->FirstSelected();
  if (row < 0) return;
  // A copy: the file manager's seam, and the box below, may let events run.
  const std::string path(EntryText(row));
  const vcl::ShellResult shown = vcl::CurrentFileManager().ShowInFolder(path);
  if (shown.ok) return;
  ProgramMessageBox("次のファイルのフォルダを開けませんでした。\n\n" + vcl::FileNameText(path) +
                        "\n\n" + shown.reason,
                    kMbWarning);
}

}  // namespace zorvel::ui
