// SPDX-License-Identifier: MIT
// The file system calls of the folder the desktops keep their documents in, one implementation a
// platform (and fakes in the tests). Every call reports failure in its result and never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::app::keep {

// A call's outcome: empty when it succeeded, else the system's reason, for the user.
using Failure = std::string;

// A file of the folder.
struct Entry {
  std::string name;
  std::int64_t modified = 0;  // any clock that orders changes: later is greater
  std::uint64_t size = 0;
};

// A file's contents as read.
struct Contents {
  Failure failure;         // why it could not be read (then bytes is empty)
  std::string bytes;       // at most the limit asked for
  bool truncated = false;  // the file holds more than the limit
};

// A lock on one name, held by this process while the object lives, and given up when the process
// ends however it ends.
class Lock {
 public:
  virtual ~Lock() = default;
  // Has the lock's file go when the lock is given up (its document was forgotten), so that a
  // process that takes the same name meanwhile still locks it alone.
  virtual void remove_when_released() = 0;
};

class Folder {
 public:
  virtual ~Folder() = default;

  // Returns the folder's path as the user finds it, for messages and the documentation.
  virtual std::string path() const = 0;
  // Returns the path of the folder's file `name`, as the user finds it.
  virtual std::string path_of(const std::string& name) const = 0;
  // Makes the folder (and the folders above it) when missing.
  virtual Failure make() = 0;
  // Returns the folder's files (failure: none).
  virtual std::vector<Entry> list() = 0;
  // Reads a file, at most `limit` bytes; a file that is not there reads as empty, without
  // failure.
  virtual Contents read(const std::string& name, std::size_t limit) = 0;
  // Replaces the file `name` (or makes it) with `bytes`, so that a crash or a power cut at any
  // instant leaves either the old file or the new one, whole, never a mix, an empty file or
  // zeros; on failure the old file stays as it was.
  virtual Failure replace(const std::string& name, std::string_view bytes) = 0;
  // Renames a file; fails rather than replace a file that exists under the new name.
  virtual Failure rename(const std::string& from, const std::string& to) = 0;
  // Removes a file; a file that is not there is no failure.
  virtual Failure remove(const std::string& name) = 0;
  // Takes the lock of `name` (a file of its own, never the document it guards); returns null
  // when another process, or another lock of this one, holds it, or it cannot be had.
  virtual std::unique_ptr<Lock> lock(const std::string& name) = 0;
};

}  // namespace tavrel::app::keep
