#include "core/move.h"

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
                 const SearchedFolder* searched)
      : folder_(folder), name_(name), copied_(copied), searched_(searched) {}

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
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const char c = text.front();
    const std::size_t length =
        c == '%' || c == '\t' || c == '\n' || c == '\r' ? 0 : Utf8SequenceLength(text);
    if (length == 0) {
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return out;
}

std::string MoveLogName(std::string_view stamp) {
  return std::string("zorvel-移動-").append(stamp).append(".tsv");
}

std::string MoveLogHeader() {
  return std::string("\xEF\xBB\xBF元のパス\t移動先のパス\tサイズ").append(kLineEnd);
}

std::string MoveLogLine(std::string_view from, std::string_view to, unsigned long long size) {
  return EscapeLogField(from) + '\t' + EscapeLogField(to) + '\t' + std::to_string(size) +
         std::string(kLineEnd);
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
  const NativeHandle folder = source_.get();
  const FileId folder_id = source_id_;
  bool is_folder = false;
  FileId listed;
  if (SysResult found = LookUp(folder, name.c_str(), &is_folder, &listed); !found.ok()) {
    found.path = std::string(path);
    prompt.Failed(found);
    return;
  }
  if (is_folder) {
    prompt.Failed(SysResult::Failure(EISDIR, "fstatat", std::string(path)));
    return;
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

  if (!hooks.copy_always) {
    std::string target;
    bool no_free_name = false;
    SysResult renamed = RenameAcross(folder, name, listed, &target, hooks, &no_free_name);
    if (no_free_name) {
      prompt.Refused(MoveRefusal::kNoFreeName);
      return;
    }
    if (renamed.ok()) {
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
        if (!moved_folder && LookUp(folder, name.c_str(), &at_source_folder, &at_source).ok() &&
            !at_source_folder && at_source.inode == moved.inode) {
          RemoveFileThatIs(folder_.get(), target.c_str(), moved);  // a second name only
        } else if (!moved_folder) {
          RenameNoReplaceBetween(folder_.get(), target.c_str(), folder, name.c_str());
        }
        prompt.Refused(MoveRefusal::kNotTheListedFile);
        return;
      }
      moved_.insert({listed.device, listed.inode});
      FileStatus status;
      StatusOf(folder_.get(), target.c_str(), &status);
      Finish(path, target, status.size, folder_id, prompt);
      return;
    }
    if (renamed.error != EXDEV) {
      renamed.path = std::string(path);
      prompt.Failed(renamed);
      return;
    }
  }
  CopyAcross(path, folder, name, listed, folder_id, prompt, searched, hooks);
}

SysResult MoveDestination::RenameAcross(NativeHandle from, const std::string& name,
                                        const FileId& listed, std::string* target, const MoveHooks&,
                                        bool* no_free_name) {
  for (int number = 1; number <= kHighestNameNumber; ++number) {
    *target = NumberedName(name, number);
    SysResult renamed = RenameNoReplacing(from, name, folder_.get(), target->c_str(), listed);
    // Taken by anything, a folder included: the next number.
    if (renamed.error == EEXIST) continue;
    return renamed;
  }
  *no_free_name = true;
  return SysResult::Failure(EEXIST, "renameat2", name);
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

  UniqueHandle copy;
  FileId copy_id;
  std::string target;
  for (int number = 1; number <= kHighestNameNumber && !copy.valid(); ++number) {
    target = NumberedName(name, number);
    SysResult created = CreateExclusive(folder_.get(), target.c_str(), &copy, &copy_id);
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
  const auto remove_copy = [&] {
    copy.reset();
    RemoveFileThatIs(folder_.get(), target.c_str(), copy_id);
  };

  std::vector<char> buffer(std::size_t{1} << 20);
  unsigned long long copied = 0;
  for (;;) {
    std::size_t got = 0;
    if (SysResult read = ReadSome(source.get(), buffer.data(), buffer.size(), &got); !read.ok()) {
      remove_copy();
      fail(read);
      return;
    }
    if (got == 0) break;
    SysResult written = hooks.write_fails && hooks.write_fails(copied)
                            ? SysResult::Failure(ENOSPC, "write", "")
                            : WriteToFile(copy.get(), std::string_view(buffer.data(), got));
    if (!written.ok()) {
      remove_copy();
      fail(written);
      return;
    }
    copied += got;
  }
  unsigned long long source_size = 0;
  unsigned long long copy_size = 0;
  SysResult finished = CopyTimes(source.get(), copy.get());
  if (finished.ok()) finished = FlushFile(copy.get());
  if (finished.ok()) finished = SizeOfOpen(source.get(), &source_size);
  if (finished.ok()) finished = SizeOfOpen(copy.get(), &copy_size);
  if (finished.ok() && (source_size != copied || copy_size != copied))
    finished = SysResult::Failure(EIO, "fstat", "");
  if (!finished.ok()) {
    remove_copy();
    fail(finished);
    return;
  }
  source.reset();
  copy.reset();
  if (hooks.before_source_deleted) hooks.before_source_deleted();

  // The source goes through the deletion sequence, and only while its name
  // still holds the very file copied.
  std::string folder_path;
  std::string ignored;
  SplitEntryPath(NativePathSyntax(), path, &folder_path, &ignored);
  SourceDeletion deletion(folder_path, name, listed, searched);
  DeleteListedPath(path, deletion, {}, searched);
  if (!deletion.deleted) {
    RemoveFileThatIs(folder_.get(), target.c_str(), copy_id);
    if (deletion.not_the_file) {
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
  Finish(path, target, copied, folder_id, prompt);
}

void MoveDestination::Finish(std::string_view path, const std::string& target,
                             unsigned long long size, const FileId& folder_id, MovePrompt& prompt) {
  const std::string to_path = path_ + target;
  // Written at once, line by line: after a crash the log still tells where
  // every file that moved came from.
  if (SysResult written = WriteToFile(log_.get(), MoveLogLine(path, to_path, size));
      !written.ok()) {
    written.path = log_path_;
    prompt.LogNotWritten(written, to_path, folder_id);
    return;
  }
  prompt.Moved(to_path, folder_id);
}

}  // namespace zorvel
