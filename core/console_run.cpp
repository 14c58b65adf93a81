#include "core/console_run.h"

#include <algorithm>
#include <cerrno>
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
#include "core/text.h"
#include "core/walk.h"

namespace zorvel {

namespace {

// The messages of a run in the user's language.
struct Texts {
  bool japanese;
  const char* Pick(const char* ja, const char* en) const { return japanese ? ja : en; }
};

// The run's writes to its standard streams. A write that fails loses the
// stream: nothing more is written to it, and the run stops at its next step
// with kExitFailed. A failure of the standard output is reported on the
// standard error, but for a broken pipe (its reader is gone: "| head -1"),
// which ends the run quietly: nothing more is written at all.
class Streams {
 public:
  Streams(Console& console, const Texts& texts)
      : console_(console),
        t_(texts),
        output_terminal_(console.IsTerminal(StandardStream::kOutput)),
        error_terminal_(console.IsTerminal(StandardStream::kError)) {}

  // False when the text was not written (now or before).
  bool Write(StandardStream stream, std::string_view text) {
    bool& lost = stream == StandardStream::kOutput ? output_lost_ : error_lost_;
    if (lost || quiet_) return false;
    const SysResult written = console_.Write(stream, text);
    if (written.ok()) return true;
    lost = true;
    if (stream == StandardStream::kOutput) ReportOutputFailure(written);
    return false;
  }
  // Whether some output was lost: the run goes no further.
  bool lost() const { return output_lost_ || error_lost_; }
  // Whether the run ends without a further word (a broken pipe).
  bool quiet() const { return quiet_; }

  bool IsTerminal(StandardStream stream) const {
    return stream == StandardStream::kOutput ? output_terminal_ : error_terminal_;
  }
  // `path` as written to `stream`: made visible on a terminal, exact
  // elsewhere.
  std::string Shown(StandardStream stream, std::string_view path) const {
    return IsTerminal(stream) ? TerminalText(path) : std::string(path);
  }

  // Closes the standard output; the run's status with what was lost.
  int Finish(int status) {
    if (const SysResult closed = console_.CloseOutput(); !closed.ok() && !lost()) {
      output_lost_ = true;
      ReportOutputFailure(closed);
    }
    if (status == kExitBadUsage) return status;
    return lost() ? kExitFailed : status;
  }

 private:
  void ReportOutputFailure(const SysResult& failure) {
    if (failure.error == EPIPE) {
      quiet_ = true;
      return;
    }
    Write(StandardStream::kError, std::string("zorvel: ")
                                      .append(t_.Pick("標準出力に書き込めません: ",
                                                      "the standard output cannot be written: "))
                                      .append(SystemErrorText(failure.native))
                                      .append("\n"));
  }

  Console& console_;
  Texts t_;
  bool output_terminal_;
  bool error_terminal_;
  bool output_lost_ = false;
  bool error_lost_ = false;
  bool quiet_ = false;
};

// Text for the standard output, handed on in large pieces: a million paths
// are a few thousand writes, not a million. Once a write fails, the rest is
// dropped.
class OutputBuffer {
 public:
  explicit OutputBuffer(Streams& streams) : streams_(streams) {}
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
    if (!text.empty()) streams_.Write(StandardStream::kOutput, text);
  }
  void Flush() {
    if (text_.empty()) return;
    streams_.Write(StandardStream::kOutput, text_);
    text_.clear();
  }
  // Whether the output was lost: writing more is of no use.
  bool lost() const { return streams_.lost(); }
  bool terminal() const { return streams_.IsTerminal(StandardStream::kOutput); }

 private:
  static constexpr std::size_t kFlushBytes = 1 << 16;
  Streams& streams_;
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
  // the order is the order they were added in. With `visible`, each path
  // made visible for a terminal (TerminalText).
  void WriteAll(OutputBuffer& out, bool visible) const {
    if (in_order_of_blocks_ && !visible) {
      out.Flush();
      for (const Block& block : blocks_) {
        if (out.lost()) return;
        out.WriteDirect({block.data.get(), block.used});
      }
      return;
    }
    for (const Ref& r : refs_) {
      if (out.lost()) return;
      if (visible) {
        out.text().append(TerminalText({r.text, r.length})).push_back(r.text[r.length]);
      } else {
        out.text().append(r.text, r.length + 1);
      }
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
  CollectingSink(const CommandLine& line, const Rules& rules, Console& console, Streams& streams)
      : found(line.format == CommandLine::Format::kNulSeparated ? '\0' : '\n'),
        line_(line),
        rules_(rules),
        console_(console),
        streams_(streams) {}

  void AddEntry(std::string_view path) override {
    if (rules_.Pass(path)) found.Add(path);
  }
  bool IncludeSubfolders() override { return line_.subfolders; }
  void FolderError(const SysResult& failure) override {
    ++folder_errors;
    streams_.Write(StandardStream::kError, streams_.Shown(StandardStream::kError, failure.path)
                                               .append(": ")
                                               .append(SystemErrorText(failure.native))
                                               .append("\n"));
  }
  bool YieldAndTakeCancel() override {
    // Never consumed: every level stops. A report that could not be
    // written stops the search too.
    if (streams_.lost()) return true;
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
  Streams& streams_;
};

// The extension list `key` of the settings file, or its default.
std::vector<std::string> SettingsList(const ProfileFile& settings, bool usable,
                                      std::string_view key, std::string_view default_text) {
  if (!usable) return SplitExtensionList(default_text);
  return SplitExtensionList(settings.ReadString("FileOperation", key, default_text));
}

// The rules `line` gives. A list of the settings that is empty is said on
// the standard error: no file passes it.
Rules MakeRules(const CommandLine& line, Streams& streams, const RunContext& context) {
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
    streams.Write(StandardStream::kError,
                  streams.Shown(StandardStream::kError, settings.path()) +
                      t.Pick(": 設定ファイルではないため、既定の拡張子の一覧を使います\n",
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
      streams.Write(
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

// The full path of the folder of `line`, as the window makes it of a folder
// given to it (so that every path printed is a full one); false, with the
// reason reported, when the current folder cannot be had.
bool FullFolder(const CommandLine& line, Streams& streams, std::string* folder) {
  const SysResult found = FullPathOf(line.folder, folder);
  if (found.ok()) return true;
  streams.Write(StandardStream::kError, streams.Shown(StandardStream::kError, line.folder)
                                            .append(": ")
                                            .append(SystemErrorText(found.native))
                                            .append("\n"));
  return false;
}

// Walks `folder` (a full path) as the window's search does, keeping what
// passes the rules, in the list's order.
void Search(const CommandLine& line, const std::string& folder, CollectingSink* sink,
            SearchedFolder* searched) {
  *searched = SearchedFolder{folder, FileId{}, false, MarkChangeClock()};
  // No window waits on this walk: the folders below are read ahead on
  // worker threads.
  WalkFolder(folder, *sink, &searched->id, /*read_ahead=*/true, line.one_file_system);
  searched->known = !(searched->id == FileId{});
  sink->found.Sort();
}

// `path` and its line feed in `encoding` (`code_page` for kConsole),
// appended to `*out`; false when the path has no exact form in it.
bool AppendEncodedLine(std::string_view path, CommandLine::Encoding encoding, unsigned code_page,
                       std::string* encoded, std::string* out) {
  using Encoding = CommandLine::Encoding;
  if (encoding == Encoding::kConsole) {
    if (!EncodeInCodePage(path, code_page, encoded)) return false;
    out->append(*encoded).push_back('\n');
    return true;
  }
  const std::optional<std::u16string> wide = Utf8ToUtf16(path);
  if (!wide) return false;
  if (encoding != Encoding::kUtf16) {
    out->append(path).push_back('\n');
    return true;
  }
  for (const char16_t unit : *wide) {
    out->push_back(static_cast<char>(unit & 0xFF));
    out->push_back(static_cast<char>(unit >> 8));
  }
  out->append("\n\0", 2);
  return true;
}

// --list's lines to a file or a pipe in the form `line` asks for. When a
// path has none in it, each such path is reported and nothing is listed:
// no path is ever written altered.
bool WriteEncodedLines(const CommandLine& line, const FoundPaths& found, unsigned code_page,
                       OutputBuffer& out, Streams& streams, const Texts& t) {
  using Encoding = CommandLine::Encoding;
  const Encoding encoding = line.encoding.value_or(Encoding::kConsole);
  std::string text;
  if (encoding == Encoding::kUtf8Bom) text = "\xEF\xBB\xBF";
  if (encoding == Encoding::kUtf16) text = "\xFF\xFE";
  std::string encoded;
  bool refused = false;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (AppendEncodedLine(found[i], encoding, code_page, &encoded, &text)) continue;
    refused = true;
    std::string report = "zorvel: " + streams.Shown(StandardStream::kError, found[i]) + ": ";
    if (encoding == Encoding::kConsole) {
      const std::string page = std::to_string(code_page);
      report += t.japanese ? "このパスはコンソールのコード ページ (" + page +
                                 ") にない文字を含むため書けません。--encoding utf-8、utf-8-bom "
                                 "か utf-16 を指定してください\n"
                           : "this path holds a character that the console's code page (" + page +
                                 ") lacks, so it cannot be written; give --encoding utf-8, "
                                 "utf-8-bom or utf-16\n";
    } else {
      report += t.Pick(
          "この名前は UTF-8 ではないため、この --encoding では書けません。--encoding "
          "を指定しなければバイトのまま書きます\n",
          "this name is not UTF-8, so it cannot be written in this --encoding; without "
          "--encoding its bytes are written as they are\n");
    }
    if (!streams.Write(StandardStream::kError, report)) return false;
  }
  if (refused) return false;
  out.text() = std::move(text);
  out.Flush();
  return true;
}

void WriteStopped(Streams& streams, const Texts& t) {
  streams.Write(StandardStream::kError, t.Pick("中断しました。\n", "Stopped before the end.\n"));
}

int ListMode(const CommandLine& line, Console& console, Streams& streams,
             const RunContext& context) {
  const Texts t{context.japanese};
  std::string folder;
  if (!FullFolder(line, streams, &folder)) return kExitFailed;
  const Rules rules = MakeRules(line, streams, context);
  CollectingSink sink(line, rules, console, streams);
  SearchedFolder searched;
  Search(line, folder, &sink, &searched);
  if (streams.lost()) return kExitFailed;

  OutputBuffer out(streams);
  // Lines to a file or a pipe are in the console's code page by default.
  const unsigned code_page = line.format == CommandLine::Format::kLines &&
                                     line.encoding.value_or(CommandLine::Encoding::kConsole) ==
                                         CommandLine::Encoding::kConsole
                                 ? console.OutputCodePage()
                                 : 0;
  bool refused = false;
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
      if (out.lost()) break;
    }
  } else if (line.format == CommandLine::Format::kLines && !out.terminal() &&
             (line.encoding || code_page != 0)) {
    if (!WriteEncodedLines(line, sink.found, code_page, out, streams, t)) refused = true;
  } else {
    // -0 is an exact form wherever it goes; lines are made visible on a
    // terminal.
    sink.found.WriteAll(out, line.format == CommandLine::Format::kLines && out.terminal());
  }
  out.Flush();
  if (sink.stopped) WriteStopped(streams, t);
  return sink.stopped || refused || sink.folder_errors > 0 ? kExitFailed : kExitDone;
}

// The deletion's prompt: every file was confirmed by the one answer; each
// outcome is counted, and each failure written with its path.
class ConsoleDeletion : public DeletionPrompt {
 public:
  ConsoleDeletion(Streams& streams, const Texts& texts) : streams_(streams), t_(texts) {}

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
            .append(streams_.Shown(StandardStream::kError, short_path)));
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
    streams_.Write(
        StandardStream::kError,
        streams_.Shown(StandardStream::kError, path_).append(": ").append(reason).append("\n"));
  }

  Streams& streams_;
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

// Whether `line` has a rule that selects among the files: --min-length 0
// takes every file, as no rule does.
bool HasSelectionRule(const CommandLine& line) {
  return (line.min_length && *line.min_length > 0) || line.extensions || line.images ||
         line.music || line.videos;
}

// Whether `folder` (a full path) is the root folder: its parent is itself,
// whatever the path's form ("/..", a link to "/"; on Windows a volume's root).
bool IsRootFolder(const std::string& folder) {
  // A root by its text ("/", "C:\", "\\server\share\"), as the full path
  // has it: on Windows ".." is gone from a full path.
  if (NativePathSyntax().RootLength(folder) == folder.size()) return true;
  FileId id;
  FileId parent;
  return IdentityOfFolderAt(folder, &id).ok() &&
         IdentityOfFolderAt(NativePathSyntax().WithTrailingSeparator(folder) + "..", &parent)
             .ok() &&
         id == parent;
}

int DeleteMode(const CommandLine& line, Console& console, Streams& streams,
               const RunContext& context) {
  const Texts t{context.japanese};
  std::string folder;
  if (!FullFolder(line, streams, &folder)) return kExitFailed;
  // As rm refuses "/": the whole system is never deleted by a slip.
  if (!line.no_preserve_root && !HasSelectionRule(line) && IsRootFolder(folder)) {
    const std::string shown = streams.Shown(StandardStream::kError, line.folder);
    streams.Write(StandardStream::kError,
                  context.japanese
                      ? "zorvel: " + shown +
                            " はルートフォルダです。規則を指定せずにその下のすべてのファイルを削除"
                            "することはしません（行うには --no-preserve-root を指定します）。何も"
                            "削除していません。\n"
                      : "zorvel: " + shown +
                            " is the root folder: deleting every file under it without a rule "
                            "is refused (give --no-preserve-root to do it). Nothing was "
                            "deleted.\n");
    return kExitFailed;
  }
  const Rules rules = MakeRules(line, streams, context);
  CollectingSink sink(line, rules, console, streams);
  SearchedFolder searched;
  Search(line, folder, &sink, &searched);
  const std::size_t count = sink.found.size();
  const std::string count_text = std::to_string(count);

  {
    OutputBuffer out(streams);
    sink.found.WriteAll(out, out.terminal());
    out.text() += context.japanese
                      ? count_text + " 個のファイルが削除の対象です。\n"
                      : count_text + (count == 1 ? " file" : " files") + " to delete.\n";
  }
  const auto nothing_deleted = [&] {
    streams.Write(StandardStream::kError,
                  t.Pick("何も削除していません。\n", "Nothing was deleted.\n"));
    return kExitFailed;
  };
  // The list was not seen whole: nothing is deleted.
  if (streams.lost()) return nothing_deleted();
  if (sink.stopped) {
    WriteStopped(streams, t);
    return nothing_deleted();
  }
  const int found_status = sink.folder_errors > 0 ? kExitFailed : kExitDone;
  if (count == 0) return found_status;

  if (!line.yes) {
    if (!console.CanAsk()) {
      streams.Write(StandardStream::kError,
                    t.Pick("確認できる端末がないため、何も削除していません。確認なしで削除するには "
                           "--yes を指定してください。\n",
                           "There is no terminal to ask at, so nothing was deleted. Give --yes "
                           "to delete without being asked.\n"));
      return kExitFailed;
    }
    const bool asked = streams.Write(
        StandardStream::kError,
        context.japanese ? count_text + " 個のファイルを削除します。よろしいですか？ [y/N] "
                         : "Delete " + count_text + (count == 1 ? " file" : " files") + "? [y/N] ");
    if (!asked) return kExitFailed;
    std::string answer;
    const bool answered = console.ReadAnswer(&answer);
    if (!answered) streams.Write(StandardStream::kError, "\n");
    if (!answered || !IsYes(answer)) {
      if (console.StopRequested()) WriteStopped(streams, t);
      return nothing_deleted();
    }
  }

  ConsoleDeletion deletion(streams, t);
  // The folders of the run stay open from one file to the next.
  DeletionFolders folders;
  bool stopped = false;
  for (std::size_t i = 0; i < count; ++i) {
    // A failure that could not be reported stops the run as a request does.
    if (console.StopRequested() || streams.lost()) {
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

  if (stopped) WriteStopped(streams, t);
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
  // A summary that cannot be written makes the run a failure (Finish).
  streams.Write(StandardStream::kOutput, summary);
  if (stopped || deletion.failed > 0) return kExitFailed;
  return found_status;
}

// The problem with the file --settings names, if any: it must be a
// settings file that can be read.
UsageProblem SettingsFileProblem(const std::string& path) {
  using Kind = UsageProblem::Kind;
  switch (ProfileFile(path).Check()) {
    case ProfileFile::State::kUsable:
      return {};
    case ProfileFile::State::kMissing:
      return {Kind::kSettingsMissing, path, {}};
    case ProfileFile::State::kUnreadable:
      return {Kind::kSettingsUnreadable, path, {}};
    case ProfileFile::State::kNotAFile:
    case ProfileFile::State::kTooLarge:
      break;
  }
  return {Kind::kSettingsNotAFile, path, {}};
}

int BadUsage(const UsageProblem& problem, Streams& streams, const RunContext& context) {
  streams.Write(StandardStream::kError, std::string("zorvel: ")
                                            .append(UsageProblemText(problem, context.japanese))
                                            .append("\n\n")
                                            .append(UsageText(context.japanese)));
  return kExitBadUsage;
}

int Run(const CommandLine& line, Console& console, Streams& streams, const RunContext& context) {
  switch (line.action) {
    case CommandLineAction::kHelp:
      streams.Write(StandardStream::kOutput, UsageText(context.japanese));
      return kExitDone;
    case CommandLineAction::kVersion:
      streams.Write(StandardStream::kOutput, VersionLine());
      return kExitDone;
    case CommandLineAction::kBadUsage:
      return BadUsage(line.problem, streams, context);
    case CommandLineAction::kList:
    case CommandLineAction::kDelete:
      break;
    case CommandLineAction::kRun:
      return kExitBadUsage;
  }
  if (!line.settings_file.empty()) {
    if (const UsageProblem problem = SettingsFileProblem(line.settings_file);
        problem.kind != UsageProblem::Kind::kNone) {
      return BadUsage(problem, streams, context);
    }
  }
  if (line.action == CommandLineAction::kList) return ListMode(line, console, streams, context);
  return DeleteMode(line, console, streams, context);
}

}  // namespace

namespace {

// The length of the UTF-8 sequence at the start of `text` and its code
// point; 0 when it is not a whole, shortest, valid one.
std::size_t Utf8Sequence(std::string_view text, char32_t* code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (first < 0x80) {
    *code_point = first;
    return 1;
  } else if ((first & 0xE0) == 0xC0) {
    length = 2, value = first & 0x1F, least = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3, value = first & 0x0F, least = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4, value = first & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code_point = value;
  return length;
}

void AppendHex(std::string* out, std::string_view prefix, unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out->append(prefix);
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out->push_back(kDigits[(value >> shift) & 0xF]);
}

}  // namespace

std::string TerminalText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    char32_t c = 0;
    const std::size_t length = Utf8Sequence(text, &c);
    if (length == 0) {
      AppendHex(&shown, "\\x", static_cast<unsigned char>(text.front()), 2);
      text.remove_prefix(1);
      continue;
    }
    if (c == '\t') {
      shown.append("\\t");
    } else if (c == '\n') {
      shown.append("\\n");
    } else if (c == '\r') {
      shown.append("\\r");
    } else if (c < 0x20 || c == 0x7F) {
      AppendHex(&shown, "\\x", static_cast<unsigned>(c), 2);
    } else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
      AppendHex(&shown, "\\u", static_cast<unsigned>(c), 4);
    } else if (c == '\\' && NativePathSyntax().primary_separator() != '\\') {
      shown.append("\\\\");
    } else {
      shown.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return shown;
}

int RunCommandLine(const CommandLine& line, Console& console, const RunContext& context) {
  Streams streams(console, Texts{context.japanese});
  return streams.Finish(Run(line, console, streams, context));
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
