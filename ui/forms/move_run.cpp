/*
 * MoveRun is the MovePrompt of a move. Begin sets path_, and each callback that follows files its
 * outcome under that path in a counter or list; nothing is shown until ShowSummary builds the one
 * report. ConfirmChanged is the only callback that asks the user. An interrupted copy or an
 * unwritable log sets stop_, which the caller reads through stop_requested() to start no further
 * file.
 */
#include "ui/forms/move_run.h"

#include <algorithm>
#include <utility>

#include "core/path_syntax.h"
#include "core/platform.h"
#include "ui/forms/deletion_run.h"
#include "ui/forms/messages.h"
#include "ui/vcl/dialogs.h"
#include "ui/vcl/forms.h"

namespace zorvel::ui {

// Compares only with the last noted folder, so repeats are dropped only when a folder's files
// arrive one after another. A path SplitEntryPath cannot split notes nothing.
void MoveRun::NoteFolder(const FileId& folder) {
  EmptiedFolder emptied{{}, folder};
  std::string name;
  // Entries come in list order, so a folder's files follow each other.
  if (SplitEntryPath(NativePathSyntax(), path_, &emptied.path, &name) &&
      (emptied_.empty() || emptied_.back() != emptied)) {
    emptied_.push_back(std::move(emptied));
  }
}

// The destination path is not used; only the count and the source folder are kept.
void MoveRun::Moved(std::string_view, const FileId& folder) {
  ++moved_;
  NoteFolder(folder);
}

// The outcome is filed under path_, the entry of the last Begin.
void MoveRun::Failed(const SysResult& failure) { Report(SystemErrorText(failure.native)); }

std::string MoveRun::ReasonText(MoveRefusal why) {
  switch (why) {
    case MoveRefusal::kNotAFile:
      return "このパスはファイルを指していないため、移動できません。";
    case MoveRefusal::kSearchedFolderReplaced:
      return "検索フォルダが検索の後で別のフォルダに置き換えられたため、このファイルは移動"
             "できません。もう一度ファイル検索を行ってください。";
    case MoveRefusal::kSameFolder:
      return "移動先がこのファイルのあるフォルダと同じため、移動しませんでした。";
    case MoveRefusal::kAlreadyMoved:
      return "このファイルは今回の移動ですでに移動しました。";
    case MoveRefusal::kNoFreeName:
      // The message names the highest numbered variant tried, taken from kHighestNameNumber.
      return std::string("移動先に同じ名前と番号付きの名前（(2)～(")
          .append(std::to_string(kHighestNameNumber))
          .append(")）がすべてあるため、移動できません。");
    case MoveRefusal::kNotTheListedFile:
      return "移動の間に別のファイルがこの名前に置かれたため、移動しませんでした。";
    case MoveRefusal::kNoShortName:
      return "元のフォルダ内の1文字の名前（0～9、a～z）がすべて使われていて元のファイルを"
             "削除できないため、移動しませんでした。移動先のコピーは削除しました。";
    case MoveRefusal::kSourceChanged:
      return "コピーの間にファイルが書き換えられたため、移動しませんでした。移動先のコピーは"
             "削除しました。";
    case MoveRefusal::kInterrupted:
      return "コピーの途中で中止したため、移動しませんでした。移動先のコピーは削除しました。";
  }
  // Reached only for a value outside the enumerators; the reason is then empty.
  return {};
}

void MoveRun::Refused(MoveRefusal why) {
  // No further file starts after an interrupted copy.
  if (why == MoveRefusal::kInterrupted) stop_ = true;
  Report(ReasonText(why));
}

// Only an explicit Yes moves the file. No, or a dismissed box (kIdCancel, also what Show returns
// once the end is requested), leaves it in place.
bool MoveRun::ConfirmChanged(std::string_view path) {
  return ProgramMessageBox(
             "次のファイルは検索の後で変更されています。一覧に表示されたファイルとは別のファイル"
             "かもしれません。移動しますか？\n\n" +
                 vcl::FileNameText(path),
             kMbQuestion) == kIdYes;
}

// Builds the label from the two flags: owner alone gives the owner word, both join it and the
// attributes word with the particle in between.
void MoveRun::NotKept(const CopyLosses& losses) {
  std::string what;
  if (losses.owner) what = "所有者";
  if (losses.attributes) what += what.empty() ? "拡張属性" : "と拡張属性";
  not_kept_.push_back(vcl::FileNameText(path_) + "\n    " + what + "を保てませんでした。");
}

// The four-space indent matches the layout Report gives every entry, so the kept short path reads
// as part of the same failure.
void MoveRun::FailedUnderShortName(const SysResult& failure, std::string_view short_path) {
  std::string reason = SystemErrorText(failure.native);
  reason += "\n    元の名前に戻せなかったため、このファイルは次の名前で残っています。\n    ";
  reason += vcl::FileNameText(short_path);
  Report(reason);
}

void MoveRun::LogNotWritten(const SysResult& failure) {
  // The file did not move; the run stops, since no further move could be
  // logged.
  stop_ = true;
  // Holds a single entry: the run stops here, so no later log failure follows.
  log_failure_ = vcl::FileNameText(path_) + "\n    " + SystemErrorText(failure.native);
}

// Begin must precede each outcome, or the reason is filed under the previous file's path.
void MoveRun::Report(const std::string& reason) {
  failures_.push_back(vcl::FileNameText(path_) + "\n    " + reason);
}

// Builds the summary text from the counters and the details from the lists, in this order: the log
// failure, the files whose copies lost data, then the failures.
void MoveRun::ShowSummary(std::size_t folders_removed, std::string_view log_path) const {
  std::string text = GroupedNumber(moved_);
  text += " 個のファイルを移動しました。";
  if (folders_removed > 0) {
    text += "\n空になったフォルダを ";
    text += GroupedNumber(static_cast<long long>(folders_removed));
    text += " 個削除しました。";
  }
  // Example: 1500 failures give shown = 1000; the text states 1500, and the details list the first
  // 1000 and end with a count of 500 more.
  const std::size_t shown = std::min(failures_.size(), kFailuresShown);
  if (!failures_.empty()) {
    text += '\n';
    text += GroupedNumber(static_cast<long long>(failures_.size()));
    text += " 個のファイルは移動できませんでした。";
    if (shown < failures_.size()) {
      text += "詳細に最初の ";
      text += GroupedNumber(static_cast<long long>(shown));
      text += " 個の一覧があります。";
    } else {
      text += "詳細に一覧があります。";
    }
  }
  if (!log_failure_.empty())
    text += "\n移動の記録に書き込めなくなったため、移動を途中で中止しました。";
  if (!not_kept_.empty()) {
    text += '\n';
    text += GroupedNumber(static_cast<long long>(not_kept_.size()));
    text += " 個のファイルは、移動先で所有者か拡張属性を保てませんでした。詳細に一覧があります。";
  }
  text += "\n移動の記録：";
  text += vcl::FileNameText(log_path);

  std::string details;
  if (!log_failure_.empty()) {
    details = "移動の記録に書き込めなかったため移動しなかったファイル：\n";
    details += log_failure_;
  }
  // Also capped at kFailuresShown, but the entries beyond the cap get no count line.
  for (std::size_t i = 0; i < not_kept_.size() && i < kFailuresShown; ++i) {
    if (!details.empty()) details += '\n';
    details += not_kept_[i];
  }
  for (std::size_t i = 0; i < shown; ++i) {
    if (!details.empty()) details += '\n';
    details += failures_[i];
  }
  if (shown < failures_.size()) {
    details += "\nほか ";
    details += GroupedNumber(static_cast<long long>(failures_.size() - shown));
    details += " 件";
  }
  ProgramInformationWithDetails(text, details);
}

}  // namespace zorvel::ui
