#include "core/console_run.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/deletion.h"
#include "core/entry_store.h"
#include "core/extension_list.h"
#include "core/file_info.h"
#include "core/list_csv.h"
#include "core/path_syntax.h"
#include "core/profile.h"
#include "core/selection.h"
#include "core/walk.h"

namespace zorvel {

namespace {

// Text for the standard output, handed on in large pieces: a million paths
// are a few thousand writes, not a million.
class OutputBuffer {
 public:
  OutputBuffer(Console& console, StandardStream stream) : console_(console), stream_(stream) {}
  ~OutputBuffer() { Flush(); }
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  std::string& text() { return text_; }
  // Hands the text on once it is large; call after a whole line.
  void FlushIfFull() {
    if (text_.size() >= kFlushBytes) Flush();
  }
  // Hands `text` on as it is, after what is buffered.
  void WriteDirect(std::string_view text) {
    Flush();
    if (!text.empty()) console_.Write(stream_, text);
  }
  void Flush() {
    if (text_.empty()) return;
    console_.Write(stream_, text_);
    text_.clear();
  }

 private:
  static constexpr std::size_t kFlushBytes = 1 << 16;
  Console& console_;
  StandardStream stream_;
  std::string text_;
};

// The paths found, each followed by its end (a line feed or a NUL) in large
// blocks that never move, so that a million paths cost no copy on the way
// in; put in the list's order at the end.
class FoundPaths {
 public:
  explicit FoundPaths(char end) : end_(end) {}

  void Add(std::string_view path) {
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < path.size() + 1) {
      const std::size_t capacity = std::max(kBlockBytes, path.size() + 1);
      // Not zeroed: every byte used is written first.
      blocks_.push_back(Block{std::unique_ptr<char[]>(new char[capacity]), capacity, 0});
    }
    Block& block = blocks_.back();
    char* text = block.data.get() + block.used;
    std::copy(path.begin(), path.end(), text);
    text[path.size()] = end_;
    block.used += path.size() + 1;
    refs_.push_back({text, path.size()});
  }
  std::size_t size() const { return refs_.size(); }
  std::string_view operator[](std::size_t i) const { return {refs_[i].text, refs_[i].length}; }

  // The walk gives nearly all entries in the list's order already (all but
  // those of folders whose names differ only in case): sorting is then a
  // check.
  void Sort() {
    const auto before = [](const Ref& a, const Ref& b) {
      return CompareEntries({a.text, a.length}, {b.text, b.length}) < 0;
    };
    if (std::is_sorted(refs_.begin(), refs_.end(), before)) return;
    std::sort(refs_.begin(), refs_.end(), before);
    in_order_of_blocks_ = false;
  }

  // Writes every path with its end, in order: the blocks as they are when
  // the order is the order they were added in.
  void WriteAll(OutputBuffer& out) const {
    if (in_order_of_blocks_) {
      out.Flush();
      for (const Block& block : blocks_) out.WriteDirect({block.data.get(), block.used});
      return;
    }
    for (const Ref& r : refs_) {
      out.text().append(r.text, r.length + 1);
      out.FlushIfFull();
    }
  }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{4} << 20;
  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t capacity;
    std::size_t used;
  };
  struct Ref {
    const char* text;
    std::size_t length;
  };
  char end_;
  bool in_order_of_blocks_ = true;
  std::vector<Block> blocks_;
  std::vector<Ref> refs_;
};

// The messages of a run in the user's language.
struct Texts {
  bool japanese;
  const char* Pick(const char* ja, const char* en) const { return japanese ? ja : en; }
};

// The rules of the command line, each an entry must pass.
class Rules {
 public:
  void AddMinLength(std::size_t least, LengthUnit unit) {
    least_ = least;
    unit_ = unit;
  }
  void AddExtensions(const std::vector<std::string>& items) {
    matchers_.push_back(std::make_unique<ExtensionMatcher>(items));
  }
  bool Pass(std::string_view path) const {
    if (least_ && PathLength(path, unit_) < *least_) return false;
    for (const auto& matcher : matchers_) {
      if (!matcher->MatchesEntry(path)) return false;
    }
    return true;
  }

 private:
  std::optional<std::size_t> least_;
  LengthUnit unit_ = LengthUnit::kBytes;
  std::vector<std::unique_ptr<ExtensionMatcher>> matchers_;
};

// The walk's sink: the entries that pass the rules are kept, folders that
// cannot be listed are reported at once, and a stop request ends every level.
class CollectingSink : public WalkSink {
 public:
  CollectingSink(const CommandLine& line, const Rules& rules, Console& console)
      : found(line.format == CommandLine::Format::kNulSeparated ? '\0' : '\n'),
        line_(line),
        rules_(rules),
        console_(console) {}

  void AddEntry(std::string_view path) override {
    if (rules_.Pass(path)) found.Add(path);
  }
  bool IncludeSubfolders() override { return line_.subfolders; }
  void FolderError(const SysResult& failure) override {
    ++folder_errors;
    console_.Write(StandardStream::kError, std::string(failure.path)
                                               .append(": ")
                                               .append(SystemErrorText(failure.native))
                                               .append("\n"));
  }
  bool YieldAndTakeCancel() override {
    // Never consumed: every level stops.
    if (!console_.StopRequested()) return false;
    stopped = true;
    return true;
  }

  FoundPaths found;
  std::size_t folder_errors = 0;
  bool stopped = false;

 private:
  const CommandLine& line_;
  const Rules& rules_;
  Console& console_;
};

// The extension list `key` of the settings file, or its default.
std::vector<std::string> SettingsList(const ProfileFile& settings, bool usable,
                                      std::string_view key, std::string_view default_text) {
  if (!usable) return SplitExtensionList(default_text);
  return SplitExtensionList(settings.ReadString("FileOperation", key, default_text));
}

// The rules `line` gives. A list of the settings that is empty is said on
// the standard error: no file passes it.
Rules MakeRules(const CommandLine& line, Console& console, const RunContext& context) {
  const Texts t{context.japanese};
  Rules rules;
  if (line.min_length) rules.AddMinLength(*line.min_length, line.unit);
  if (line.extensions) rules.AddExtensions(*line.extensions);
  if (!line.images && !line.music && !line.videos) return rules;

  const ProfileFile settings(line.settings_file.empty() ? context.settings_file
                                                        : line.settings_file);
  const ProfileFile::State state = settings.Check();
  const bool usable =
      state != ProfileFile::State::kNotAFile && state != ProfileFile::State::kTooLarge;
  if (!usable) {
    console.Write(
        StandardStream::kError,
        settings.path() + t.Pick(": 設定ファイルではないため、既定の拡張子の一覧を使います\n",
                                 ": not a settings file; the default extension lists are used\n"));
  }
  const struct {
    bool wanted;
    std::string_view key;
    std::string_view default_text;
    const char* ja;
    const char* en;
  } lists[] = {
      {line.images, "GraphicExtentionList", kDefaultImageExtensions, "画像", "image"},
      {line.music, "MusicExtentionList", kDefaultMusicExtensions, "音楽", "music"},
      {line.videos, "MovieExtentionList", kDefaultVideoExtensions, "動画", "video"},
  };
  for (const auto& list : lists) {
    if (!list.wanted) continue;
    const std::vector<std::string> items =
        SettingsList(settings, usable, list.key, list.default_text);
    if (items.empty()) {
      console.Write(
          StandardStream::kError,
          context.japanese
              ? std::string(list.ja) +
                    "ファイルの拡張子が登録されていないため、どのファイルも該当しません\n"
              : std::string("The ") + list.en + " extension list is empty: no file passes it\n");
    }
    rules.AddExtensions(items);
  }
  return rules;
}

// Walks the folder of `line` as the window's search does, keeping what
// passes the rules, in the list's order.
void Search(const CommandLine& line, CollectingSink* sink, SearchedFolder* searched) {
  *searched = SearchedFolder{line.folder, FileId{}, false, MarkChangeClock()};
  // No window waits on this walk: the folders below are read ahead on
  // worker threads.
  WalkFolder(line.folder, *sink, &searched->id, /*read_ahead=*/true);
  searched->known = !(searched->id == FileId{});
  sink->found.Sort();
}

void WriteStopped(Console& console, const Texts& t) {
  console.Write(StandardStream::kError, t.Pick("中断しました。\n", "Stopped before the end.\n"));
}

int ListMode(const CommandLine& line, Console& console, const RunContext& context) {
  const Texts t{context.japanese};
  const Rules rules = MakeRules(line, console, context);
  CollectingSink sink(line, rules, console);
  SearchedFolder searched;
  Search(line, &sink, &searched);

  OutputBuffer out(console, StandardStream::kOutput);
  if (line.format == CommandLine::Format::kCsv) {
    out.text() += CsvFileStart();
    for (std::size_t i = 0; i < sink.found.size(); ++i) {
      const std::string_view path = sink.found[i];
      FileDetails details;
      std::optional<CsvFileFacts> facts;
      if (LookUpFileDetails(path, &details).ok())
        facts = CsvFileFacts{details.size, details.modified.seconds};
      AppendCsvLine(&out.text(), path, path, facts);
      out.FlushIfFull();
    }
  } else {
    sink.found.WriteAll(out);
  }
  out.Flush();
  if (sink.stopped) WriteStopped(console, t);
  return sink.stopped || sink.folder_errors > 0 ? kExitFailed : kExitDone;
}

// The deletion's prompt: every file was confirmed by the one answer; each
// outcome is counted, and each failure written with its path.
class ConsoleDeletion : public DeletionPrompt {
 public:
  ConsoleDeletion(Console& console, const Texts& texts) : console_(console), t_(texts) {}

  void Begin(std::string_view path) { path_ = path; }

  bool Confirm(std::string_view) override { return true; }
  // The one answer covered the files listed, not one put in a listed one's
  // place since: that is skipped, and said.
  bool ConfirmChanged(std::string_view) override {
    Report(t_.Pick("検索の後で変更されたため、一覧のファイルと同じとは限らないので、削除しません。",
                   "it changed after the search, so it may not be the file listed; not deleted"));
    return false;
  }
  // The one question was answered before the first file.
  bool AnswersWithoutAsking() const override { return true; }
  void Deleted(const FileId& folder) override {
    ++deleted;
    EmptiedFolder emptied{{}, folder};
    std::string name;
    // Entries come in list order, so a folder's files follow each other.
    if (SplitEntryPath(NativePathSyntax(), path_, &emptied.path, &name) &&
        (emptied_folders.empty() || emptied_folders.back() != emptied)) {
      emptied_folders.push_back(std::move(emptied));
    }
  }
  void Failed(const SysResult& failure) override { Report(SystemErrorText(failure.native)); }
  void FailedUnderShortName(const SysResult& failure, std::string_view short_path) override {
    Report(
        SystemErrorText(failure.native)
            .append(t_.Pick("。元の名前に戻せなかったため、このファイルは次の名前で残っています: ",
                            "; its former name could not be given back, and it stays as: "))
            .append(short_path));
  }
  void NoFreeName() override {
    Report(
        t_.Pick("ファイル名を変更できませんでした。フォルダ内の1文字の名前（0～9、a～z）が"
                "すべて使われているため、このファイルは削除できません。",
                "every one-character name of its folder (0-9, a-z) is taken, so it cannot be "
                "renamed and deleted"));
  }
  void Refused() override {
    Report(t_.Pick("このパスはファイルを指していないため、削除できません。",
                   "the path names no file, so it cannot be deleted"));
  }
  void SearchedFolderReplaced() override {
    Report(
        t_.Pick("検索フォルダが検索の後で別のフォルダに置き換えられたため、このファイルは削除"
                "できません。",
                "the searched folder was replaced by another after the search, so the "
                "file is not deleted"));
  }

  std::size_t deleted = 0;
  std::size_t failed = 0;
  std::vector<EmptiedFolder> emptied_folders;

 private:
  void Report(const std::string& reason) {
    ++failed;
    console_.Write(StandardStream::kError,
                   std::string(path_).append(": ").append(reason).append("\n"));
  }

  Console& console_;
  Texts t_;
  std::string path_;
};

bool IsYes(std::string answer) {
  while (!answer.empty() &&
         (answer.back() == ' ' || answer.back() == '\t' || answer.back() == '\r'))
    answer.pop_back();
  std::size_t first = 0;
  while (first < answer.size() && (answer[first] == ' ' || answer[first] == '\t')) ++first;
  answer.erase(0, first);
  for (char& c : answer) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return answer == "y" || answer == "yes" || answer == "はい";
}

int DeleteMode(const CommandLine& line, Console& console, const RunContext& context) {
  const Texts t{context.japanese};
  const Rules rules = MakeRules(line, console, context);
  CollectingSink sink(line, rules, console);
  SearchedFolder searched;
  Search(line, &sink, &searched);
  const std::size_t count = sink.found.size();
  const std::string count_text = std::to_string(count);

  {
    OutputBuffer out(console, StandardStream::kOutput);
    sink.found.WriteAll(out);
    out.text() += context.japanese
                      ? count_text + " 個のファイルが削除の対象です。\n"
                      : count_text + (count == 1 ? " file" : " files") + " to delete.\n";
  }
  if (sink.stopped) {
    WriteStopped(console, t);
    console.Write(StandardStream::kError,
                  t.Pick("何も削除していません。\n", "Nothing was deleted.\n"));
    return kExitFailed;
  }
  const int found_status = sink.folder_errors > 0 ? kExitFailed : kExitDone;
  if (count == 0) return found_status;

  if (!line.yes) {
    if (!console.CanAsk()) {
      console.Write(StandardStream::kError,
                    t.Pick("確認できる端末がないため、何も削除していません。確認なしで削除するには "
                           "--yes を指定してください。\n",
                           "There is no terminal to ask at, so nothing was deleted. Give --yes "
                           "to delete without being asked.\n"));
      return kExitFailed;
    }
    console.Write(StandardStream::kError,
                  context.japanese
                      ? count_text + " 個のファイルを削除します。よろしいですか？ [y/N] "
                      : "Delete " + count_text + (count == 1 ? " file" : " files") + "? [y/N] ");
    std::string answer;
    const bool answered = console.ReadAnswer(&answer);
    if (!answered) console.Write(StandardStream::kError, "\n");
    if (!answered || !IsYes(answer)) {
      if (console.StopRequested()) WriteStopped(console, t);
      console.Write(StandardStream::kError,
                    t.Pick("何も削除していません。\n", "Nothing was deleted.\n"));
      return kExitFailed;
    }
  }

  ConsoleDeletion deletion(console, t);
  // The folders of the run stay open from one file to the next.
  DeletionFolders folders;
  bool stopped = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (console.StopRequested()) {
      stopped = true;
      break;
    }
    const std::string path(sink.found[i]);
    deletion.Begin(path);
    DeleteListedPath(path, deletion, {}, &searched, &folders);
  }
  // A folder still held open is not gone at once on Windows.
  folders.Close();
  std::size_t folders_removed = 0;
  if (line.remove_empty_folders)
    folders_removed = RemoveEmptiedFolders(searched, deletion.emptied_folders);

  if (stopped) WriteStopped(console, t);
  const std::string deleted = std::to_string(deletion.deleted);
  const std::string failed = std::to_string(deletion.failed);
  const std::string removed = std::to_string(folders_removed);
  std::string summary;
  if (context.japanese) {
    summary.append("削除: ").append(deleted).append(" 個、失敗: ").append(failed);
    summary.append(" 個、削除した空のフォルダ: ").append(removed).append(" 個\n");
  } else {
    summary.append("Deleted: ").append(deleted).append(", failed: ").append(failed);
    summary.append(", emptied folders removed: ").append(removed).append("\n");
  }
  console.Write(StandardStream::kOutput, summary);
  if (stopped || deletion.failed > 0) return kExitFailed;
  return found_status;
}

}  // namespace

int RunCommandLine(const CommandLine& line, Console& console, const RunContext& context) {
  switch (line.action) {
    case CommandLineAction::kHelp:
      console.Write(StandardStream::kOutput, UsageText());
      return kExitDone;
    case CommandLineAction::kVersion:
      console.Write(StandardStream::kOutput, VersionLine());
      return kExitDone;
    case CommandLineAction::kBadUsage:
      console.Write(StandardStream::kError,
                    std::string("zorvel: ")
                        .append(UsageProblemText(line.problem, context.japanese))
                        .append("\n\n")
                        .append(UsageText()));
      return kExitBadUsage;
    case CommandLineAction::kList:
      return ListMode(line, console, context);
    case CommandLineAction::kDelete:
      return DeleteMode(line, console, context);
    case CommandLineAction::kRun:
      break;
  }
  return kExitBadUsage;
}

int RunCommandLineOnConsole(const CommandLine& line) {
  OpenStandardStreams();
  WatchStopRequests();
  RaiseDescriptorLimit();
  RunContext context;
  context.japanese = UserLanguageIsJapanese();
  if (line.settings_file.empty() && (line.images || line.music || line.videos))
    context.settings_file = ChooseSettingsFile(RunningExecutablePath(), UserConfigFolder());
  SystemConsole console;
  return RunCommandLine(line, console, context);
}

}  // namespace zorvel
