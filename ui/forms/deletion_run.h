// How a deletion from the file list asks and reports, written once for every
// toolkit. One file: the designed question and a box for each outcome.
// Several files: the question also offers "すべてはい" and "中止"; after
// "すべてはい" nothing more is asked or shown, and every outcome is gathered
// for one summary at the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/deletion.h"

namespace zorvel::ui {

// `n` with its thousands grouped by "," ("-1,234").
std::string GroupedNumber(long long n);

class DeletionRun : public DeletionPrompt {
 public:
  explicit DeletionRun(bool several) : several_(several) {}

  // The entry the next outcome belongs to.
  void Begin(std::string_view path) { path_ = path; }

  bool Confirm(std::string_view path) override;
  // Asked also after "すべてはい"; its own "すべてはい" answers this file and
  // gives "yes to all" for the unchanged files that follow.
  bool ConfirmChanged(std::string_view path) override;
  bool AnswersWithoutAsking() const override { return yes_to_all_; }
  void Deleted(const FileId& folder) override;
  void Failed(const SysResult& failure) override;
  void FailedUnderShortName(const SysResult& failure, std::string_view short_path) override;
  void NoFreeName() override;
  void Refused() override;
  void SearchedFolderReplaced() override;

  bool stop_requested() const { return stop_; }
  bool yes_to_all() const { return yes_to_all_; }
  // The folders of the files deleted, each once, in list order.
  const std::vector<EmptiedFolder>& folders_of_deleted_files() const { return emptied_; }
  // The folders the run keeps open from one file to the next; closed before
  // the emptied folders are removed.
  DeletionFolders& open_folders() { return open_folders_; }

  // The most failures the summary's details list; the rest are counted.
  static constexpr std::size_t kFailuresShown = 1000;

  // The summary of a deletion in which "すべてはい" was given, counting
  // `folders_removed` emptied folders. When more files failed than the
  // details list, it then offers to save the whole list as a text file.
  void ShowSummary(std::size_t folders_removed) const;

 private:
  // The question `text`, with "すべてはい" and "中止" when several files go.
  bool Ask(const std::string& text);
  // A failure is shown at once until "すべてはい" (`shown`, or `reason`
  // alone when empty), and always listed for the summary with its path.
  void Report(const std::string& reason, const std::string& shown = {});
  // The first `count` failures, one after the other.
  std::string FailureList(std::size_t count) const;
  // Asks whether to save every failure in a text file, and saves it there.
  void OfferToSaveFailures() const;

  bool several_;
  bool yes_to_all_ = false;
  bool stop_ = false;
  long long deleted_ = 0;
  std::string path_;
  std::vector<EmptiedFolder> emptied_;
  std::vector<std::string> failures_;
  DeletionFolders open_folders_;
};

}  // namespace zorvel::ui
