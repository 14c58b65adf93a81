#include "core/move.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "core/path_syntax.h"

namespace zorvel {

namespace {

#ifdef _WIN32
constexpr std::string_view kLineEnd = "\r\n";
#else
constexpr std::string_view kLineEnd = "\n";
#endif

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

// The deletion of the source of a copy: confirms only while the name still
// holds the file that was copied.
class SourceDeletion : public DeletionPrompt {
 public:
  SourceDeletion(const std::string& folder, const std::string& name, const FileId& copied,
                 const SearchedFolder* searched, NativeHandle source,
                 const CopySourceState& copied_state)
      : folder_(folder),
        name_(name),
        copied_(copied),
        searched_(searched),
        source_(source),
        copied_state_(copied_state) {}

  bool Confirm(std::string_view) override {
    UniqueHandle folder;
    bool replaced = false;
    if (!OpenEntryFolder(folder_, searched_, &folder, &replaced).ok() || replaced) {
      failure = SysResult::Failure(EEXIST, "fstatat", "");
      return false;
    }
    if (!HoldsFile(folder.get(), name_.c_str(), copied_)) {
      failure = SysResult::Failure(EEXIST, "fstatat", "");
      not_the_file = true;
      return false;
    }
    // Written to since the check: the copy is not what it holds now.
    CopySourceState now;
    if (!StateOfCopySource(source_, &now).ok() || !(now == copied_state_)) {
      changed = true;
      return false;
    }
    return true;
  }
  // The move checked the file it copied; whether it is the one listed was
  // decided before the copy.
  bool ConfirmChanged(std::string_view path) override { return Confirm(path); }
  void Deleted(const FileId&) override { deleted = true; }
  void Failed(const SysResult& f) override { failure = f; }
  void FailedUnderShortName(const SysResult& f, std::string_view short_path) override {
    failure = f;
    left_as = std::string(short_path);
  }
  void NoFreeName() override { no_free_name = true; }
  void Refused() override { failure = SysResult::Failure(EINVAL, "unlinkat", ""); }
  void SearchedFolderReplaced() override { searched_replaced = true; }

  bool deleted = false;
  bool changed = false;
  bool not_the_file = false;
  bool no_free_name = false;
  bool searched_replaced = false;
  SysResult failure;
  std::string left_as;

 private:
  const std::string& folder_;
  const std::string& name_;
  FileId copied_;
  const SearchedFolder* searched_;
  NativeHandle source_;
  CopySourceState copied_state_;
};

}  // namespace

std::string NumberedName(std::string_view name, int number) {
  if (number <= 1) return std::string(name);
  const std::string suffix = std::string(" (").append(std::to_string(number)).append(")");
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(name) + suffix;
  return std::string(name.substr(0, dot)) + suffix + std::string(name.substr(dot));
}

std::string EscapeLogField(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto escape = [&](std::string* out, std::string_view bytes) {
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      *out += '%';
      *out += kHex[byte >> 4];
      *out += kHex[byte & 0xF];
    }
  };
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.front());
    // '%', tab, and what some reader takes for a line break: LF, VT, FF,
    // CR and the separators 0x1C-0x1E.
    const bool plain_escaped = c == '%' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1E);
    const std::size_t length = plain_escaped ? 0 : Utf8SequenceLength(text);
    if (length == 0) {
      escape(&out, text.substr(0, 1));
      text.remove_prefix(1);
      continue;
    }
    const std::string_view sequence = text.substr(0, length);
    // NEL (U+0085), LINE SEPARATOR (U+2028), PARAGRAPH SEPARATOR (U+2029).
    if (sequence == "\xC2\x85" || sequence == "\xE2\x80\xA8" || sequence == "\xE2\x80\xA9") {
      escape(&out, sequence);
    } else {
      out.append(sequence);
    }
    text.remove_prefix(length);
  }
  return out;
}

std::string MoveLogName(std::string_view stamp) {
  return std::string("zorvel-移動-").append(stamp).append(".tsv");
}

std::string MoveLogHeader() {
  return std::string("\xEF\xBB\xBF元のパス\t移動先のパス\tサイズ\t状態").append(kLineEnd);
}

std::string MoveLogLine(std::string_view from, std::string_view to, unsigned long long size,
                        MoveLogState state) {
  return EscapeLogField(from) + '\t' + EscapeLogField(to) + '\t' + std::to_string(size) + '\t' +
         (state == MoveLogState::kMoving ? "移動" : "失敗") + std::string(kLineEnd);
}

SysResult MoveDestination::Open(std::string_view path) {
  path_ = NativePathSyntax().WithTrailingSeparator(std::string(path));
  if (SysResult usable = CheckPathForCalls(path); !usable.ok()) return usable;
  UniqueHandle folder;
  if (SysResult opened = OpenFolderForCalls(path, &folder); !opened.ok()) {
    opened.path = std::string(path);
    return opened;
  }
  if (SysResult id = IdentityOf(folder.get(), &id_); !id.ok()) {
    id.path = std::string(path);
    return id;
  }
  folder_ = std::move(folder);
  return SysResult::Ok();
}

bool MoveDestination::StillNamed() const {
  FileId now;
  return folder_.valid() && IdentityOfFolderAt(path_, &now).ok() && now == id_;
}

SysResult MoveDestination::StartLog(std::string_view stamp) {
  const std::string base = MoveLogName(stamp);
  for (int number = 1; number <= kHighestNameNumber; ++number) {
    const std::string name = NumberedName(base, number);
    UniqueHandle file;
    FileId id;
    SysResult created = CreateExclusive(folder_.get(), name.c_str(), &file, &id);
    if (created.error == EEXIST) continue;
    if (!created.ok()) {
      created.path = path_ + name;
      return created;
    }
    if (SysResult written = WriteToFile(file.get(), MoveLogHeader()); !written.ok()) {
      written.path = path_ + name;
      file.reset();
      RemoveFileThatIs(folder_.get(), name.c_str(), id);
      return written;
    }
    log_ = std::move(file);
    log_name_ = name;
    log_id_ = id;
    log_path_ = path_ + name;
    return SysResult::Ok();
  }
  return SysResult::Failure(EEXIST, "openat", path_ + base);
}

void MoveDestination::ReleaseSourceFolder() {
  source_.reset();
  source_path_.clear();
}

void MoveDestination::MoveListedPath(std::string_view path, MovePrompt& prompt,
                                     const SearchedFolder* searched, const MoveHooks& hooks) {
  // No file moves that its line cannot record.
  if (!log_failure_.ok()) {
    prompt.LogNotWritten(log_failure_);
    return;
  }
  std::string folder_path;
  std::string name;
  if (!SplitEntryPath(NativePathSyntax(), path, &folder_path, &name)) {
    prompt.Refused(MoveRefusal::kNotAFile);
    return;
  }
  if (SysResult usable = CheckPathForCalls(path); !usable.ok()) {
    usable.path = std::string(path);
    prompt.Failed(usable);
    return;
  }
  // The files of one folder follow each other in the list: its handle,
  // opened and checked for the first of them, serves the rest, which are
  // thus taken from the very folder that was checked.
  if (!source_.valid() || folder_path != source_path_) {
    source_.reset();
    UniqueHandle folder;
    bool replaced = false;
    if (SysResult opened = OpenEntryFolder(folder_path, searched, &folder, &replaced);
        !opened.ok()) {
      opened.path = std::string(path);
      prompt.Failed(opened);
      return;
    }
    if (replaced) {
      prompt.Refused(MoveRefusal::kSearchedFolderReplaced);
      return;
    }
    if (SysResult id = IdentityOf(folder.get(), &source_id_); !id.ok()) {
      id.path = std::string(path);
      prompt.Failed(id);
      return;
    }
    source_ = std::move(folder);
    source_path_ = folder_path;
  }
  NativeHandle folder = source_.get();
  const FileId folder_id = source_id_;
  bool is_folder = false;
  FileId listed;
  ChangeTime changed = 0;
  if (SysResult found = LookUp(folder, name.c_str(), &is_folder, &listed, &changed); !found.ok()) {
    found.path = std::string(path);
    prompt.Failed(found);
    return;
  }
  if (is_folder) {
    prompt.Failed(SysResult::Failure(EISDIR, "fstatat", std::string(path)));
    return;
  }
  // A file changed since the search may be another put under the listed
  // name: it moves only when the user says so, and only as it was asked
  // about, from its folder opened afresh after the answer.
  if (searched != nullptr && searched->ChangedSince(changed)) {
    if (!prompt.ConfirmChanged(path)) return;
    source_.reset();
    UniqueHandle again;
    bool replaced = false;
    FileId again_id;
    if (!OpenEntryFolder(folder_path, searched, &again, &replaced).ok() || replaced ||
        !IdentityOf(again.get(), &again_id).ok() || !(again_id == folder_id) ||
        !HoldsFile(again.get(), name.c_str(), listed)) {
      prompt.Refused(MoveRefusal::kNotTheListedFile);
      return;
    }
    source_ = std::move(again);
    source_path_ = folder_path;
    folder = source_.get();
  }
  if (folder_id == id_) {
    prompt.Refused(MoveRefusal::kSameFolder);
    return;
  }
  if (moved_.contains({listed.device, listed.inode})) {
    prompt.Refused(MoveRefusal::kAlreadyMoved);
    return;
  }
  if (hooks.before_move) hooks.before_move(folder, name);

  // A folder on another device is on another file system: no rename is
  // tried (and logged) there. One device seen through two mounts still
  // answers EXDEV, and the copy follows.
  if (!hooks.copy_always && folder_id.device == id_.device) {
    bool exdev = false;
    RenameAcross(path, folder, name, listed, folder_id, prompt, &exdev);
    if (!exdev) return;
  }
  CopyAcross(path, folder, name, listed, folder_id, prompt, searched, hooks);
}

SysResult MoveDestination::Log(std::string_view path, const std::string& target,
                               unsigned long long size, MoveLogState state) {
  if (!log_failure_.ok()) return log_failure_;
  // A log deleted or renamed meanwhile would take lines no one finds.
  if (!HoldsFile(folder_.get(), log_name_.c_str(), log_id_)) {
    log_failure_ = SysResult::Failure(ENOENT, "fstatat", log_path_);
    return log_failure_;
  }
  // Straight to the system, line by line: whenever the program ends, the
  // log tells where every file that moved came from.
  if (SysResult written = WriteToFile(log_.get(), MoveLogLine(path, path_ + target, size, state));
      !written.ok()) {
    written.path = log_path_;
    log_failure_ = written;
  }
  return log_failure_;
}

void MoveDestination::RenameAcross(std::string_view path, NativeHandle from,
                                   const std::string& name, const FileId& listed,
                                   const FileId& folder_id, MovePrompt& prompt, bool* exdev) {
  FileStatus status;
  if (SysResult read = StatusOf(from, name.c_str(), &status); !read.ok()) {
    read.path = std::string(path);
    prompt.Failed(read);
    return;
  }
  for (int number = 1; number <= kHighestNameNumber; ++number) {
    const std::string target = NumberedName(name, number);
    bool taken_by_folder = false;
    FileId taken;
    // Taken by anything, a folder included: the next number, with no line.
    if (LookUp(folder_.get(), target.c_str(), &taken_by_folder, &taken).ok()) continue;
    if (SysResult logged = Log(path, target, status.size, MoveLogState::kMoving); !logged.ok()) {
      prompt.LogNotWritten(logged);
      return;
    }
    const auto failed = [&] {
      if (SysResult logged = Log(path, target, status.size, MoveLogState::kFailed); !logged.ok()) {
        prompt.LogNotWritten(logged);
        return false;
      }
      return true;
    };
    SysResult renamed = RenameNoReplacing(from, name, folder_.get(), target.c_str(), listed);
    // Taken since the look-up: the next number.
    if (renamed.error == EEXIST) {
      if (!failed()) return;
      continue;
    }
    if (!renamed.ok()) {
      if (!failed()) return;
      if (renamed.error == EXDEV) {
        *exdev = true;
        return;
      }
      renamed.path = std::string(path);
      prompt.Failed(renamed);
      return;
    }
    // The name may have been given to another file between the look-up
    // and the rename: that one goes back where it was. The rename kept
    // the file on its volume, so its index names it; the volume's number
    // seen through two drive letters of one volume may differ (Wine gives
    // each letter its own).
    bool moved_folder = false;
    FileId moved;
    if (!LookUp(folder_.get(), target.c_str(), &moved_folder, &moved).ok() || moved_folder ||
        moved.inode != listed.inode) {
      bool at_source_folder = false;
      FileId at_source;
      if (!moved_folder && LookUp(from, name.c_str(), &at_source_folder, &at_source).ok() &&
          !at_source_folder && at_source.inode == moved.inode) {
        RemoveFileThatIs(folder_.get(), target.c_str(), moved);  // a second name only
      } else if (!moved_folder) {
        RenameNoReplaceBetween(folder_.get(), target.c_str(), from, name.c_str());
      }
      if (failed()) prompt.Refused(MoveRefusal::kNotTheListedFile);
      return;
    }
    moved_.insert({listed.device, listed.inode});
    prompt.Moved(path_ + target, folder_id);
    return;
  }
  prompt.Refused(MoveRefusal::kNoFreeName);
}

SysResult MoveDestination::CopyData(NativeHandle source, NativeHandle copy, unsigned long long size,
                                    const MoveHooks& hooks, bool* stopped) {
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  std::vector<char> buffer(kChunk);
  unsigned long long copied = 0;
  unsigned long long offset = 0;
  while (offset < size) {
    unsigned long long data = 0;
    unsigned long long hole = 0;
    if (SysResult found = DataOfCopySource(source, offset, size, &data, &hole); !found.ok())
      return found;
    if (data >= size) break;
    if (hole <= data) hole = size;
    for (unsigned long long at = data; at < hole;) {
      if (stop_ && stop_()) {
        *stopped = true;
        return SysResult::Ok();
      }
      std::size_t got = 0;
      const auto want = static_cast<std::size_t>(std::min<unsigned long long>(kChunk, hole - at));
      if (SysResult read = ReadForCopy(source, at, buffer.data(), want, &got); !read.ok())
        return read;
      // Shorter than it was: the check of the source after the copy says so.
      if (got == 0) return SysResult::Ok();
      SysResult written = hooks.write_fails && hooks.write_fails(copied)
                              ? SysResult::Failure(ENOSPC, "write", "")
                              : WriteForCopy(copy, at, std::string_view(buffer.data(), got));
      if (!written.ok()) return written;
      at += got;
      copied += got;
    }
    offset = hole;
  }
  // A hole at the end is only the file's size.
  return SetSizeOfCopy(copy, size);
}

void MoveDestination::CopyAcross(std::string_view path, NativeHandle from, const std::string& name,
                                 const FileId& listed, const FileId& folder_id, MovePrompt& prompt,
                                 const SearchedFolder* searched, const MoveHooks& hooks) {
  const auto fail = [&](SysResult failure) {
    failure.path = std::string(path);
    prompt.Failed(failure);
  };
  UniqueHandle source;
  if (SysResult opened = OpenRegularForReading(from, name.c_str(), &source); !opened.ok()) {
    fail(opened);
    return;
  }
  FileId opened_id;
  if (SysResult id = IdentityOf(source.get(), &opened_id); !id.ok()) {
    fail(id);
    return;
  }
  if (!(opened_id == listed)) {
    prompt.Refused(MoveRefusal::kNotTheListedFile);
    return;
  }
  CopySourceState before;
  if (SysResult state = StateOfCopySource(source.get(), &before); !state.ok()) {
    fail(state);
    return;
  }

  // The copy is written under a temporary name of ours, never under the
  // file's own name: a copy cut short (a crash, a kill) is never taken for
  // the file.
  UniqueHandle copy;
  FileId copy_id;
  std::string temporary;
  for (int number = 1; number <= kHighestNameNumber && !copy.valid(); ++number) {
    temporary = std::string(kCopyNamePrefix).append(std::to_string(number)).append(".part");
    SysResult created = CreateExclusive(folder_.get(), temporary.c_str(), &copy, &copy_id);
    if (created.error == EEXIST) continue;
    if (!created.ok()) {
      fail(created);
      return;
    }
  }
  if (!copy.valid()) {
    prompt.Refused(MoveRefusal::kNoFreeName);
    return;
  }
  // From here every failure removes the copy; the source is untouched.
  std::string copy_name = temporary;
  const auto remove_copy = [&] {
    copy.reset();
    RemoveFileThatIs(folder_.get(), copy_name.c_str(), copy_id);
  };

  bool stopped = false;
  SysResult copied = CopyData(source.get(), copy.get(), before.size, hooks, &stopped);
  if (stopped) {
    remove_copy();
    prompt.Refused(MoveRefusal::kInterrupted);
    return;
  }
  CopyLosses losses;
  if (copied.ok()) copied = KeepOwnerAndAttributesOfCopy(source.get(), copy.get(), &losses);
  if (copied.ok()) copied = CopyTimes(source.get(), copy.get());
  if (copied.ok()) copied = FlushFile(copy.get());
  if (!copied.ok()) {
    remove_copy();
    fail(copied);
    return;
  }
  // The source read as it was throughout: a write during the copy, even of
  // the same size, changes its change and modification times.
  CopySourceState after;
  if (SysResult state = StateOfCopySource(source.get(), &after); !state.ok()) {
    remove_copy();
    fail(state);
    return;
  }
  if (!(after == before)) {
    remove_copy();
    prompt.Refused(MoveRefusal::kSourceChanged);
    return;
  }
  copy.reset();
  if (hooks.before_copy_named) hooks.before_copy_named(folder_.get(), temporary);

  // Whole and checked: the copy takes the file's name, or the first free
  // numbered one, never replacing anything.
  std::string target;
  for (int number = 1; number <= kHighestNameNumber && copy_name == temporary; ++number) {
    target = NumberedName(name, number);
    bool taken_by_folder = false;
    FileId taken;
    if (LookUp(folder_.get(), target.c_str(), &taken_by_folder, &taken).ok()) continue;
    if (SysResult logged = Log(path, target, before.size, MoveLogState::kMoving); !logged.ok()) {
      remove_copy();
      prompt.LogNotWritten(logged);
      return;
    }
    SysResult renamed =
        RenameNoReplacing(folder_.get(), temporary, folder_.get(), target.c_str(), copy_id);
    if (renamed.ok()) {
      copy_name = target;
      break;
    }
    if (SysResult logged = Log(path, target, before.size, MoveLogState::kFailed); !logged.ok()) {
      remove_copy();
      prompt.LogNotWritten(logged);
      return;
    }
    if (renamed.error != EEXIST) {
      remove_copy();
      fail(renamed);
      return;
    }
  }
  if (copy_name == temporary) {
    remove_copy();
    prompt.Refused(MoveRefusal::kNoFreeName);
    return;
  }
  if (hooks.before_source_deleted) hooks.before_source_deleted();

  // The source goes through the deletion sequence, and only while its name
  // still holds the very file copied, unchanged.
  std::string folder_path;
  std::string ignored;
  SplitEntryPath(NativePathSyntax(), path, &folder_path, &ignored);
  SourceDeletion deletion(folder_path, name, listed, searched, source.get(), before);
  DeleteListedPath(path, deletion, {}, searched);
  if (!deletion.deleted) {
    remove_copy();
    if (SysResult logged = Log(path, target, before.size, MoveLogState::kFailed); !logged.ok()) {
      prompt.LogNotWritten(logged);
    } else if (deletion.changed) {
      prompt.Refused(MoveRefusal::kSourceChanged);
    } else if (deletion.not_the_file) {
      prompt.Refused(MoveRefusal::kNotTheListedFile);
    } else if (deletion.searched_replaced) {
      prompt.Refused(MoveRefusal::kSearchedFolderReplaced);
    } else if (deletion.no_free_name) {
      prompt.Refused(MoveRefusal::kNoShortName);
    } else if (!deletion.left_as.empty()) {
      deletion.failure.path = std::string(path);
      prompt.FailedUnderShortName(deletion.failure, deletion.left_as);
    } else {
      fail(deletion.failure);
    }
    return;
  }
  moved_.insert({listed.device, listed.inode});
  if (losses.owner || losses.attributes) prompt.NotKept(losses);
  prompt.Moved(path_ + target, folder_id);
}

}  // namespace zorvel
