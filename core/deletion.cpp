#include "core/deletion.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/path_syntax.h"

namespace zorvel {

SysResult OpenEntryFolder(const std::string& folder, const SearchedFolder* searched,
                          UniqueHandle* out, bool* replaced) {
  *replaced = false;
  if (searched != nullptr && !searched->path.empty()) {
    const std::string prefix = NativePathSyntax().WithTrailingSeparator(searched->path);
    const std::string folder_slash = NativePathSyntax().WithTrailingSeparator(folder);
    if (folder_slash.starts_with(prefix)) {
      UniqueHandle root;
      if (SysResult opened = OpenFolderForCalls(searched->path, &root); !opened.ok()) return opened;
      if (searched->known) {
        FileId now;
        if (SysResult id = IdentityOf(root.get(), &now); !id.ok()) return id;
        if (!(now == searched->id)) {
          *replaced = true;
          return SysResult::Ok();
        }
      }
      return OpenFolderBelow(root.get(), std::string_view(folder_slash).substr(prefix.size()), out);
    }
  }
  return OpenFolderForCalls(folder, out);
}

namespace {

// The components of `below`, a path relative to a folder; "" and "." left
// out (a ".." stays, for the opening to refuse).
std::vector<std::string> ComponentsOf(std::string_view below) {
  const std::string_view separators = NativePathSyntax().separators;
  std::vector<std::string> components;
  for (std::size_t pos = 0; pos < below.size();) {
    std::size_t end = below.find_first_of(separators, pos);
    if (end == std::string_view::npos) end = below.size();
    const std::string_view component = below.substr(pos, end - pos);
    pos = end + 1;
    if (!component.empty() && component != ".") components.emplace_back(component);
  }
  return components;
}

}  // namespace

bool HoldsFile(NativeHandle folder, const char* name, const FileId& id) {
  bool is_folder = false;
  FileId found;
  return LookUp(folder, name, &is_folder, &found).ok() && !is_folder && found == id;
}

SysResult RenameNoReplacing(NativeHandle from, const std::string& name, NativeHandle to,
                            const char* target, const FileId& listed, const DeletionHooks& hooks) {
  SysResult renamed = RenameNoReplaceBetween(from, name.c_str(), to, target);
  if (renamed.ok() || (renamed.error != EINVAL && renamed.error != ENOSYS)) return renamed;

  // No rename that refuses to replace: a hard link refuses an existing target
  // as well, and the old name goes once the new one holds the file.
  SysResult linked = LinkNoReplaceBetween(from, name.c_str(), to, target);
  if (linked.ok()) {
    if (hooks.after_link) hooks.after_link(to, target);
    // Another process may have put an unconfirmed file under the old name in
    // the meantime; that file is left alone, and the confirmed one now has
    // only its new name.
    if (!HoldsFile(from, name.c_str(), listed)) return SysResult::Ok();
    if (SysResult removed = RemoveFile(from, name.c_str()); !removed.ok()) {
      if (HoldsFile(to, target, listed)) RemoveFile(to, target);  // back to its one name
      removed.call = "unlinkat";
      return removed;
    }
    return SysResult::Ok();
  }
  if (linked.error != EPERM && linked.error != EOPNOTSUPP && linked.error != EMLINK) return linked;

  // No hard links either. What is left is a rename that replaces whatever
  // holds the target at that moment: a name reserved first can be taken by
  // another file between the last check and the rename, and that file would
  // be lost. Nothing is renamed rather than that.
  return SysResult::Failure(EOPNOTSUPP, "renameat2", name);
}

DeletionFolders::DeletionFolders() = default;
DeletionFolders::~DeletionFolders() = default;

void DeletionFolders::Close() {
  below_.clear();
  searched_.reset();
  searched_path_.clear();
  searched_id_ = FileId{};
  folder_.clear();
  unlisted_.reset();
}

bool DeletionFolders::StillNamed() const {
  NativeHandle parent = searched_.get();
  for (const Level& level : below_) {
    bool is_folder = false;
    FileId now;
    if (!LookUp(parent, level.name.c_str(), &is_folder, &now).ok() || !is_folder ||
        !(now == level.id)) {
      return false;
    }
    parent = level.handle.get();
  }
  return true;
}

SysResult DeletionFolders::Open(const std::string& folder, const SearchedFolder* searched,
                                NativeHandle* handle, FileId* id, bool* replaced, bool check_held) {
  *replaced = false;
  if (!kHeldFolderStaysItself) check_held = true;
  std::string below;
  bool held = searched != nullptr && searched->known && !searched->path.empty();
  if (held) {
    const std::string prefix = NativePathSyntax().WithTrailingSeparator(searched->path);
    const std::string folder_slash = NativePathSyntax().WithTrailingSeparator(folder);
    held = folder_slash.starts_with(prefix);
    if (held) below = folder_slash.substr(prefix.size());
  }
  if (!held) {
    unlisted_.reset();
    if (SysResult opened = OpenEntryFolder(folder, searched, &unlisted_, replaced);
        !opened.ok() || *replaced) {
      return opened;
    }
    *id = FileId{};
    IdentityOf(unlisted_.get(), id);
    *handle = unlisted_.get();
    return SysResult::Ok();
  }

  if (!searched_.valid() || searched_path_ != searched->path || !(searched_id_ == searched->id)) {
    Close();
    UniqueHandle root;
    if (SysResult opened = OpenFolderForCalls(searched->path, &root); !opened.ok()) return opened;
    FileId now;
    if (SysResult identified = IdentityOf(root.get(), &now); !identified.ok()) return identified;
    if (!(now == searched->id)) {
      *replaced = true;
      return SysResult::Ok();
    }
    searched_ = std::move(root);
    searched_path_ = searched->path;
    searched_id_ = now;
  } else if (check_held || folder_ != folder) {
    // The text must still name the folder held: held open, that folder
    // keeps its identity to itself, so an equal identity is that folder.
    FileId now;
    if (SysResult identified = IdentityOfFolderAt(searched->path, &now); !identified.ok()) {
      Close();
      return identified;
    }
    if (!(now == searched_id_)) {
      Close();
      *replaced = true;
      return SysResult::Ok();
    }
  }

  // Between two files of the folder held, no question asked, the folder is
  // used as it was checked for the first of them, even if meanwhile it was
  // moved away and another folder, or a link, took its name: it is still the
  // folder the entries were listed in, reached from the listed searched
  // folder without following a link, and the file acted on is still checked
  // to be the one named there. A link put in its place cannot redirect the
  // deletion, and the folder moved away holds only what its owner put in it.
  // After a question, the user answered about what the path showed: every
  // name on the way must then still hold the folder opened under it, or the
  // folders are opened again from the names as they are now (where a link
  // is refused).
  if (folder_ == folder && (!check_held || StillNamed())) {
    *handle = below_.empty() ? searched_.get() : below_.back().handle.get();
    *id = below_.empty() ? searched_id_ : below_.back().id;
    return SysResult::Ok();
  }
  below_.clear();
  folder_.clear();
  std::vector<std::string> names = ComponentsOf(below);
  if (names.size() > kMostHeldLevels) {
    // So deep a folder is opened afresh at every use, not to hold a
    // descriptor a level.
    unlisted_.reset();
    if (SysResult opened = OpenFolderBelow(searched_.get(), below, &unlisted_); !opened.ok())
      return opened;
    *id = FileId{};
    IdentityOf(unlisted_.get(), id);
    *handle = unlisted_.get();
    return SysResult::Ok();
  }
  NativeHandle parent = searched_.get();
  for (std::string& name : names) {
    Level level{std::move(name), UniqueHandle(), FileId{}};
    if (SysResult opened = OpenFolderBelow(parent, level.name, &level.handle); !opened.ok()) {
      below_.clear();
      return opened;
    }
    if (SysResult identified = IdentityOf(level.handle.get(), &level.id); !identified.ok()) {
      below_.clear();
      return identified;
    }
    below_.push_back(std::move(level));
    parent = below_.back().handle.get();
  }
  folder_ = folder;
  *handle = below_.empty() ? searched_.get() : below_.back().handle.get();
  *id = below_.empty() ? searched_id_ : below_.back().id;
  return SysResult::Ok();
}

void DeleteListedPath(std::string_view path, DeletionPrompt& prompt, const DeletionHooks& hooks,
                      const SearchedFolder* searched, DeletionFolders* folders) {
  DeletionFolders own;
  DeletionFolders& open = folders != nullptr ? *folders : own;
  std::string folder_path;
  std::string name;
  const bool splits = SplitEntryPath(NativePathSyntax(), path, &folder_path, &name);

  // The confirmed file is the one the path names while the question is
  // asked: another put in its place before the answer is never deleted.
  // One that changed since the search began may not be the file listed, and
  // is asked about as such.
  FileId asked_about;
  bool asked_known = false;
  bool asked_changed = false;
  const bool asks = !prompt.AnswersWithoutAsking();
  if (asks && splits && CheckPathForCalls(path).ok()) {
    NativeHandle folder = kNoHandle;
    FileId folder_id;
    bool replaced = false;
    bool is_folder = false;
    ChangeTime changed = 0;
    asked_known =
        open.Open(folder_path, searched, &folder, &folder_id, &replaced).ok() && !replaced &&
        LookUp(folder, name.c_str(), &is_folder, &asked_about, &changed).ok() && !is_folder;
    asked_changed = asked_known && searched != nullptr && searched->ChangedSince(changed);
  }

  if (!(asked_changed ? prompt.ConfirmChanged(path) : prompt.Confirm(path))) return;

  if (!splits) {
    prompt.Refused();
    return;
  }
  // A path the system would take for a shorter one is never acted on.
  if (SysResult usable = CheckPathForCalls(path); !usable.ok()) {
    usable.path = std::string(path);
    prompt.Failed(usable);
    return;
  }

  // Checked again after an answer, which may have taken long: what the
  // path names now is what is acted on.
  NativeHandle folder = kNoHandle;
  FileId folder_id;
  FileId listed;
  ChangeTime changed = 0;
  // Reaches the file: false when that failed, which is then reported.
  auto reach = [&](bool check_held) {
    bool replaced = false;
    if (SysResult opened =
            open.Open(folder_path, searched, &folder, &folder_id, &replaced, check_held);
        !opened.ok()) {
      opened.path = std::string(path);
      prompt.Failed(opened);
      return false;
    }
    if (replaced) {
      prompt.SearchedFolderReplaced();
      return false;
    }
    // The entry must still be a file: a folder put in its place is never moved.
    bool is_folder = false;
    if (SysResult found = LookUp(folder, name.c_str(), &is_folder, &listed, &changed);
        !found.ok()) {
      found.path = std::string(path);
      prompt.Failed(found);
      return false;
    }
    if (is_folder) {
      prompt.Failed(SysResult::Failure(EISDIR, "fstatat", std::string(path)));
      return false;
    }
    return true;
  };
  if (!reach(asks)) return;
  if (asked_known && !(listed == asked_about)) {
    prompt.Failed(SysResult::Failure(EEXIST, "fstatat", std::string(path)));
    return;
  }
  // Not asked about as it is now (no question, or none could look it up): a
  // file changed since the search is asked about before anything is done,
  // and what is done is done to the file that was asked about.
  if (!asked_known && searched != nullptr && searched->ChangedSince(changed)) {
    const FileId shown = listed;
    if (!prompt.ConfirmChanged(path)) return;
    if (!reach(true)) return;
    if (!(listed == shown)) {
      prompt.Failed(SysResult::Failure(EEXIST, "fstatat", std::string(path)));
      return;
    }
  }

  for (const char c : kShortNames) {
    const char target[2] = {c, '\0'};
    // The file's own name is taken, by the file itself.
    if (name == target) continue;

    if (hooks.before_rename) hooks.before_rename(folder, target);
    if (SysResult renamed = RenameNoReplacing(folder, name, folder, target, listed, hooks);
        !renamed.ok()) {
      // A name held by anything, a folder included, is taken: the rename
      // (and each of its fallbacks) refuses it, replacing nothing, and the
      // next one is tried. The name is not tested before: the refusal is
      // the answer, and it also covers a name taken after such a test.
      if (renamed.error == EEXIST) continue;
      renamed.path = std::string(path);
      prompt.Failed(renamed);
      return;
    }
    if (hooks.after_rename) hooks.after_rename(folder, target);

    // Delete what was renamed, and only that.
    SysResult removed = RemoveFileThatIs(folder, target, listed);
    if (removed.ok()) {
      // The identity the folder had when it was opened: the removal of the
      // emptied folders never takes a folder put in its place for it.
      prompt.Deleted(folder_id);
      return;
    }
    removed.path = std::string(path);
    // Another file in its place: the confirmed one is no longer there, and
    // whatever holds the short name now is not the user's concern here.
    if (!HoldsFile(folder, target, listed)) {
      prompt.Failed(removed);
      return;
    }
    // The file is given its former name back, never replacing a file that
    // took that name meanwhile.
    if (hooks.before_restore) hooks.before_restore(folder, target);
    if (RenameNoReplacing(folder, target, folder, name.c_str(), listed).ok()) {
      prompt.Failed(removed);
      return;
    }
    const std::string short_path = std::string(path.substr(0, path.size() - name.size())) + target;
    prompt.FailedUnderShortName(removed, short_path);
    return;
  }
  prompt.NoFreeName();
}

std::size_t RemoveEmptiedFolders(const SearchedFolder& searched,
                                 const std::vector<EmptiedFolder>& folders) {
  if (searched.path.empty() || !searched.known) return 0;
  UniqueHandle root;
  FileId now;
  if (!OpenFolderForCalls(searched.path, &root).ok() || !IdentityOf(root.get(), &now).ok() ||
      !(now == searched.id)) {
    return 0;
  }
  const std::string prefix = NativePathSyntax().WithTrailingSeparator(searched.path);
  const char separator = NativePathSyntax().primary_separator();

  // The components of each folder below the searched one, with the identity
  // of the deepest; deepest first.
  struct Chain {
    std::vector<std::string> components;
    FileId id;
    bool operator==(const Chain&) const = default;
  };
  std::vector<Chain> chains;
  for (const EmptiedFolder& folder : folders) {
    const std::string below = NativePathSyntax().WithTrailingSeparator(folder.path);
    if (!below.starts_with(prefix)) continue;
    Chain chain{{}, folder.id};
    bool usable = true;
    for (std::size_t pos = prefix.size(); pos < below.size();) {
      std::size_t end = below.find(separator, pos);
      if (end == std::string::npos) end = below.size();
      std::string component = below.substr(pos, end - pos);
      pos = end + 1;
      if (component.empty() || component == ".") continue;
      if (component == "..") usable = false;
      chain.components.push_back(std::move(component));
    }
    if (usable && !chain.components.empty()) chains.push_back(std::move(chain));
  }
  std::sort(chains.begin(), chains.end(), [](const Chain& a, const Chain& b) {
    if (a.components.size() != b.components.size())
      return a.components.size() > b.components.size();
    if (a.components != b.components) return a.components < b.components;
    return a.id.device != b.id.device ? a.id.device < b.id.device : a.id.inode < b.id.inode;
  });
  chains.erase(std::unique(chains.begin(), chains.end()), chains.end());

  std::size_t removed = 0;
  for (const Chain& chain : chains) {
    const std::vector<std::string>& names = chain.components;
    // levels[i] holds the folder of names[i]: the searched folder, then each
    // component below it, opened without following a link; ids[i] is the
    // identity of names[i].
    std::vector<UniqueHandle> levels(1);
    if (!OpenFolderBelow(root.get(), {}, &levels[0]).ok()) continue;
    std::vector<FileId> ids(names.size());
    ids.back() = chain.id;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
      UniqueHandle next;
      if (!OpenFolderBelow(levels.back().get(), names[i], &next).ok() ||
          !IdentityOf(next.get(), &ids[i]).ok()) {
        break;
      }
      levels.push_back(std::move(next));
    }
    if (levels.size() != names.size()) continue;
    for (std::size_t i = names.size(); i-- > 0;) {
      // A folder held open here would stay until that handle closes, and
      // its parent would not be empty yet.
      if (i + 1 < levels.size()) levels[i + 1].reset();
      if (!RemoveEmptyFolderThatIs(levels[i].get(), names[i].c_str(), ids[i]).ok()) break;
      // Only what is really gone counts: another program may hold the folder
      // open, and the system then removes it only when that one lets go.
      bool is_folder = false;
      FileId still;
      if (LookUp(levels[i].get(), names[i].c_str(), &is_folder, &still).error != ENOENT) break;
      ++removed;
    }
  }
  return removed;
}

void DeletionOutcome::TellTo(DeletionPrompt& prompt) const {
  if (!reached) return;
  switch (kind) {
    case Kind::kDeleted:
      prompt.Deleted(folder);
      return;
    case Kind::kFailed:
      prompt.Failed(failure);
      return;
    case Kind::kFailedUnderShortName:
      prompt.FailedUnderShortName(failure, short_path);
      return;
    case Kind::kNoFreeName:
      prompt.NoFreeName();
      return;
    case Kind::kRefused:
      prompt.Refused();
      return;
    case Kind::kSearchedFolderReplaced:
      prompt.SearchedFolderReplaced();
      return;
    case Kind::kChangedSinceSearch:
      return;
  }
}

namespace {

// The prompt of a confirmed file: answers Yes without asking and keeps what
// it is told.
class RecordingPrompt : public DeletionPrompt {
 public:
  explicit RecordingPrompt(DeletionOutcome* outcome) : outcome_(outcome) {}
  bool Confirm(std::string_view) override { return true; }
  bool ConfirmChanged(std::string_view) override {
    outcome_->kind = DeletionOutcome::Kind::kChangedSinceSearch;
    return false;
  }
  bool AnswersWithoutAsking() const override { return true; }
  void Deleted(const FileId& folder) override {
    outcome_->kind = DeletionOutcome::Kind::kDeleted;
    outcome_->folder = folder;
  }
  void Failed(const SysResult& failure) override {
    outcome_->kind = DeletionOutcome::Kind::kFailed;
    outcome_->failure = failure;
  }
  void FailedUnderShortName(const SysResult& failure, std::string_view short_path) override {
    outcome_->kind = DeletionOutcome::Kind::kFailedUnderShortName;
    outcome_->failure = failure;
    outcome_->short_path = std::string(short_path);
  }
  void NoFreeName() override { outcome_->kind = DeletionOutcome::Kind::kNoFreeName; }
  void Refused() override { outcome_->kind = DeletionOutcome::Kind::kRefused; }
  void SearchedFolderReplaced() override {
    outcome_->kind = DeletionOutcome::Kind::kSearchedFolderReplaced;
  }

 private:
  DeletionOutcome* outcome_;
};

}  // namespace

ConfirmedDeletion::ConfirmedDeletion(unsigned threads) {
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  for (unsigned i = 0; i < threads; ++i) folders_.push_back(std::make_unique<DeletionFolders>());
}

ConfirmedDeletion::~ConfirmedDeletion() = default;

std::vector<DeletionOutcome> ConfirmedDeletion::DeleteAll(const std::vector<std::string>& paths,
                                                          const SearchedFolder* searched,
                                                          const std::atomic<bool>* stop) {
  std::vector<DeletionOutcome> outcomes(paths.size());
  reached_ = 0;
  // The runs of files of one folder: a thread takes a whole run, so the
  // files of a folder are deleted in their order and never compete for its
  // short names.
  std::vector<std::size_t> starts;
  std::string previous;
  std::string folder;
  std::string name;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!SplitEntryPath(NativePathSyntax(), paths[i], &folder, &name)) folder.clear();
    if (i == 0 || folder != previous) starts.push_back(i);
    previous.swap(folder);
  }
  starts.push_back(paths.size());
  const std::size_t runs = starts.size() - 1;

  std::atomic<std::size_t> next_run{0};
  auto work = [&](DeletionFolders* held) {
    for (std::size_t run = next_run++; run < runs; run = next_run++) {
      for (std::size_t i = starts[run]; i < starts[run + 1]; ++i) {
        if (stop != nullptr && stop->load()) return;
        RecordingPrompt prompt(&outcomes[i]);
        outcomes[i].reached = true;
        DeleteListedPath(paths[i], prompt, {}, searched, held);
        ++reached_;
      }
    }
  };
  std::vector<std::thread> helpers;
  std::vector<std::exception_ptr> errors(folders_.size());
  const std::size_t threads = std::min(folders_.size(), runs);
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back([&, t] {
        try {
          work(folders_[t].get());
        } catch (...) {
          errors[t] = std::current_exception();
          next_run = runs;  // the others stop after their current run
        }
      });
    } catch (const std::system_error&) {
      break;  // the threads started, and this one, do the rest
    }
  }
  try {
    work(folders_[0].get());
  } catch (...) {
    errors[0] = std::current_exception();
    next_run = runs;
  }
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
  return outcomes;
}

void ConfirmedDeletion::CloseFolders() {
  for (const std::unique_ptr<DeletionFolders>& held : folders_) held->Close();
}

}  // namespace zorvel
