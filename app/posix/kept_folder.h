// SPDX-License-Identifier: MIT
// The Linux desktop's folder of kept documents ($XDG_STATE_HOME/tavrel): keep::Folder over POSIX
// calls. A file is replaced through a temporary file beside it, written whole, synced, renamed
// over the old one and the folder synced, so that a crash at any instant leaves the old file or
// the new one, whole. A lock is flock on a file of its own, checked after locking to be the file
// its name still names (another process may have just removed it).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/keep/folder.h"
#include "app/posix/system_calls.h"

namespace tavrel::app::posix {

class KeptFolder : public keep::Folder {
 public:
  // The folder at `path` (absolute), its calls made through `calls`.
  explicit KeptFolder(std::string path, const SystemCalls& calls = system_calls());

  std::string path() const override;
  // Returns the folder's path, "/" and the name.
  std::string path_of(const std::string& name) const override;
  // Makes the folder and those above it, readable by the user alone, as mkdir -p does; fails
  // with the reason "Not a directory" (in the user's language) when a file is in the place of
  // one of them.
  keep::Failure make() override;
  // Returns the regular files of the folder, their changes ordered by modification time.
  std::vector<keep::Entry> list() override;
  // Reads at most `limit` bytes; a file that is not there reads as empty, without failure (as a
  // file removed does), while a folder or any other kind of file in its place is a failure.
  keep::Contents read(const std::string& name, std::size_t limit) override;
  // Replaces the file whole, first removing the temporary files of `name` that processes which
  // have ended left (killed while writing). On failure before the new file takes the old one's
  // name, the old file is as it was and the temporary file is gone; a failure to sync the folder
  // after the rename is reported too (the new file is then complete under the name, but may not yet
  // be there after a power cut).
  keep::Failure replace(const std::string& name, std::string_view bytes) override;
  // Renames without replacing: renameat2's RENAME_NOREPLACE, else a link and an unlink.
  keep::Failure rename(const std::string& from, const std::string& to) override;
  // Removes the file and syncs the folder, so that a document the user emptied does not come
  // back after a power cut; a failure to sync is reported though the file is gone.
  keep::Failure remove(const std::string& name) override;
  // Takes flock(LOCK_EX) on the file `name`, made when missing; null when any open of the file,
  // in this process or another, holds it.
  std::unique_ptr<keep::Lock> lock(const std::string& name) override;

 private:
  keep::Failure write_temporary(const std::string& temporary, std::string_view bytes);
  keep::Failure write_all(int fd, std::string_view bytes);
  keep::Failure sync_folder();
  std::string temporary_name(const std::string& name);
  void remove_left_temporaries(const std::string& name);

  std::string m_path;
  SystemCalls m_calls;
  std::atomic<unsigned long> m_temporaries = 0;  // temporary files named so far
};

// Returns the folder the Linux desktop keeps its documents in: $XDG_STATE_HOME/tavrel when that
// is set and absolute, else $HOME/.local/state/tavrel, the home from the user database when HOME
// is not set or not absolute; empty when there is no home at all.
std::string kept_folder_path();

// Returns the system's reason for the error number, in the user's language, as UTF-8.
std::string reason_of(int error);

}  // namespace tavrel::app::posix
