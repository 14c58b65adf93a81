#include "ui/forms/deletion_run.h"

#include <utility>

#include "core/path_syntax.h"
#include "core/platform.h"
#include "ui/forms/messages.h"
#include "ui/vcl/forms.h"

namespace zorvel::ui {

std::string GroupedNumber(long long n) {
  std::string digits = std::to_string(n);
  const std::ptrdiff_t first = digits.front() == '-' ? 1 : 0;
  for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > first; i -= 3)
    digits.insert(static_cast<std::size_t>(i), 1, ',');
  return digits;
}

bool DeletionRun::Confirm(std::string_view path) {
  if (yes_to_all_) return true;
  const std::string text =
      "次のファイルを削除します。よろしいですか？\n\n" + vcl::FileNameText(path);
  if (!several_) return ProgramMessageBox(text, kMbQuestion) == kIdYes;
  switch (DeletionQuestion(text)) {
    case kIdYes:
      return true;
    case kIdYesToAll:
      yes_to_all_ = true;
      return true;
    case kIdAbort:
      stop_ = true;
      return false;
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
  if (!failures_.empty()) {
    text += '\n';
    text += GroupedNumber(static_cast<long long>(failures_.size())) +
            " 個のファイルは削除できませんでした。詳細に一覧があります。";
  }
  std::string details;
  for (const std::string& failure : failures_) {
    if (!details.empty()) details += '\n';
    details += failure;
  }
  ProgramInformationWithDetails(text, details);
}

void DeletionRun::Report(const std::string& reason, const std::string& shown) {
  failures_.push_back(vcl::FileNameText(path_) + "\n    " + reason);
  if (!yes_to_all_) ShowPlainMessage(shown.empty() ? reason : shown);
}

}  // namespace zorvel::ui
