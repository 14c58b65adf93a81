/*
 * Turns each outcome of a file deletion into a question, a box or a gathered failure line for one
 * or several files. DeletionRun's Begin sets the path that each later outcome is reported under.
 * Ask and Report check yes_to_all_, so after "すべてはい" nothing is shown and outcomes are only
 * counted and listed. ShowSummary then prints the counts and a bounded failure list, and may offer
 * to save the full list through SaveTextFile.
 */
#include "ui/forms/deletion_run.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <utility>

#include "core/path_syntax.h"
#include "core/platform.h"
#include "ui/forms/messages.h"
#include "ui/vcl/dialogs.h"
#include "ui/vcl/forms.h"

namespace zorvel::ui {

namespace {

// Writes `text` as the whole content of the file `path`, replacing what the
// user chose to replace; a failure leaves a file there as it was.
SysResult SaveTextFile(const std::string& path, const std::string& text) {
  // The current content is read with no size limit and handed to the writer; a missing file
  // (ENOENT) counts as empty, while any other read error is returned without writing.
  std::string old_content;
  const SysResult read =
      ReadRegularFile(path, std::numeric_limits<std::size_t>::max(), &old_content);
  if (!read.ok() && read.error != ENOENT) return read;
  return WriteFileKeepingItsKind(path, old_content, text);
}

}  // namespace

std::string GroupedNumber(long long n) {
  std::string digits = std::to_string(n);
  // Grouping starts three digits from the end and stops before the first digit: "-1234" has size 5
  // and first 1, so a comma goes in at 2, giving "-1,234"; "-123" gets none because i equals
  // first.
  const std::ptrdiff_t first = digits.front() == '-' ? 1 : 0;
  for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > first; i -= 3)
    digits.insert(static_cast<std::size_t>(i), 1, ',');
  return digits;
}

bool DeletionRun::Confirm(std::string_view path) {
  if (yes_to_all_) return true;
  return Ask("次のファイルを削除します。よろしいですか？\n\n" + vcl::FileNameText(path));
}

bool DeletionRun::ConfirmChanged(std::string_view path) {
  return Ask(
      "次のファイルは検索の後で変更されています。一覧に表示されたファイルとは別のファイル"
      "かもしれません。削除しますか？\n\n" +
      vcl::FileNameText(path));
}

bool DeletionRun::Ask(const std::string& text) {
  // One file gets the plain question, where only Yes agrees and stop_ can never be set.
  if (!several_) return ProgramMessageBox(text, kMbQuestion) == kIdYes;
  switch (DeletionQuestion(text)) {
    case kIdYes:
      return true;
    case kIdYesToAll:
      yes_to_all_ = true;
      return true;
    // Abort refuses this file and sets stop_ for the caller to read through stop_requested().
    case kIdAbort:
      stop_ = true;
      return false;
    // No, or a box closed without an answer, skips only this file.
    default:
      return false;
  }
}

void DeletionRun::Deleted(const FileId& folder) {
  ++deleted_;
  EmptiedFolder emptied{{}, folder};
  std::string name;
  // Entries come in list order, so a folder's files follow each other.
  if (SplitEntryPath(NativePathSyntax(), path_, &emptied.path, &name) &&
      (emptied_.empty() || emptied_.back() != emptied)) {
    emptied_.push_back(std::move(emptied));
  }
  if (!yes_to_all_) ProgramMessageBox("削除しました。", kMbInformation);
}

void DeletionRun::Failed(const SysResult& failure) {
  Report(SystemErrorText(failure.native), SystemErrorReport(failure.native, path_));
}

void DeletionRun::FailedUnderShortName(const SysResult& failure, std::string_view short_path) {
  // The user is told where the file is now: its former name and this one.
  const std::string kept = "元の名前に戻せなかったため、このファイルは次の名前で残っています。";
  const std::string now = vcl::FileNameText(short_path);
  Report(SystemErrorText(failure.native) + "\n    " + kept + "\n    " + now,
         SystemErrorReport(failure.native, path_) + "\n" + kept + "\n" + now);
}

void DeletionRun::NoFreeName() {
  Report(
      "ファイル名を変更できませんでした。フォルダ内の1文字の名前（0～9、a～z）が"
      "すべて使われているため、このファイルは削除できません。");
}

void DeletionRun::Refused() { Report("このパスはファイルを指していないため、削除できません。"); }

void DeletionRun::SearchedFolderReplaced() {
  Report(
      "検索フォルダが検索の後で別のフォルダに置き換えられたため、このファイルは削除"
      "できません。もう一度ファイル検索を行ってください。");
}

void DeletionRun::ShowSummary(std::size_t folders_removed) const {
  std::string text = GroupedNumber(deleted_) + " 個のファイルを削除しました。";
  if (folders_removed > 0) {
    text += "\n空になったフォルダを " + GroupedNumber(static_cast<long long>(folders_removed)) +
            " 個削除しました。";
  }
  // At most kFailuresShown failures go into the details; with 1,500 failures the text names the
  // first 1,000 and the details add "ほか 500 件".
  const std::size_t shown = std::min(failures_.size(), kFailuresShown);
  if (!failures_.empty()) {
    text += '\n';
    text += GroupedNumber(static_cast<long long>(failures_.size())) +
            " 個のファイルは削除できませんでした。";
    text += shown < failures_.size()
                ? "詳細に最初の " + GroupedNumber(static_cast<long long>(shown)) +
                      " 個の一覧があります。"
                : std::string("詳細に一覧があります。");
  }
  // However many failed, the box holds a bounded list; the whole one can be
  // saved.
  std::string details = FailureList(shown);
  if (shown < failures_.size()) {
    details += "\nほか " + GroupedNumber(static_cast<long long>(failures_.size() - shown)) + " 件";
  }
  ProgramInformationWithDetails(text, details);
  // The save offer comes only when the details were cut short.
  if (shown < failures_.size()) OfferToSaveFailures();
}

std::string DeletionRun::FailureList(std::size_t count) const {
  std::string list;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) list += '\n';
    list += failures_[i];
  }
  return list;
}

void DeletionRun::OfferToSaveFailures() const {
  const std::string question = "削除できなかった " +
                               GroupedNumber(static_cast<long long>(failures_.size())) +
                               " 個のファイルの一覧を、テキストファイルに保存しますか？";
  // Asked again after a failed write, so the list is kept wherever the user
  // can write it, or given up by the user's own answer.
  while (ProgramMessageBox(question, kMbQuestion) == kIdYes) {
    const std::optional<std::string> chosen = vcl::CurrentDialogs().ChooseFileToSave(
        nullptr, "削除できなかったファイルの一覧の保存", "削除できなかったファイル.txt");
    // Cancelling the file dialog ends the offer without asking again.
    if (!chosen) return;
    const std::string path = vcl::FileNameOfText(*chosen);
    // The saved file holds every failure, not only the shown ones, and ends with a newline.
    const SysResult written = SaveTextFile(path, FailureList(failures_.size()) + '\n');
    if (written.ok()) return;
    ProgramMessageBox(
        vcl::FileNameText(path) + " に書き込めません。\n" + SystemErrorText(written.native),
        kMbWarning);
  }
}

void DeletionRun::Report(const std::string& reason, const std::string& shown) {
  // Each failure line starts with the path from the last Begin, followed by the reason on an
  // indented line.
  failures_.push_back(vcl::FileNameText(path_) + "\n    " + reason);
  if (!yes_to_all_) ShowPlainMessage(shown.empty() ? reason : shown);
}

}  // namespace zorvel::ui
