// SPDX-License-Identifier: MIT
#include "app/posix/kept_folder.h"

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace tavrel::app::posix {
namespace {

// How often a lock is tried again when its file was removed between the open and the flock.
constexpr int kLockTries = 5;
// How many names a temporary file tries before giving up (each taken by a leftover).
constexpr int kTemporaryTries = 100;
// What a read grows by at least, when the file is larger than its size said.
constexpr std::size_t kReadChunk = std::size_t{64} << 10;

// GNU strerror_r returns the text; the XSI one fills the buffer.
[[maybe_unused]] const char* message_of(const char* returned, const char*) {
  return returned;
}
[[maybe_unused]] const char* message_of(int returned, const char* buffer) {
  return returned == 0 ? buffer : "";
}

// Returns the text, in the locale's character set, as UTF-8 (empty when it cannot be converted).
std::string locale_text_to_utf8(const char* text) {
  const char* charset = nl_langinfo(CODESET);
  if (std::strcmp(charset, "UTF-8") == 0 || std::strcmp(charset, "ANSI_X3.4-1968") == 0) {
    return text;
  }
  const iconv_t converter = iconv_open("UTF-8", charset);
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in(text);
  std::string out(in.size() * 4 + 4, '\0');
  char* in_at = in.data();
  std::size_t in_left = in.size();
  char* out_at = out.data();
  std::size_t out_left = out.size();
  const std::size_t converted = iconv(converter, &in_at, &in_left, &out_at, &out_left);
  iconv_close(converter);
  if (converted == static_cast<std::size_t>(-1)) return {};
  out.resize(out.size() - out_left);
  return out;
}

// Returns the process number of a temporary file's name after its prefix, "PID-N.tmp".
std::optional<pid_t> writer_of(std::string_view rest) {
  pid_t writer = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), writer);
  if (error != std::errc() || writer <= 0 || end == rest.data() + rest.size() || *end != '-') {
    return std::nullopt;
  }
  return writer;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::int64_t modified_of(const struct stat& status) {
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

// A read, tried again when a signal interrupted it.
ssize_t read_some(const SystemCalls& calls, int fd, char* bytes, std::size_t size) {
  for (;;) {
    const ssize_t n = calls.read(fd, bytes, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

int sync_file(const SystemCalls& calls, int fd) {
  for (;;) {
    const int result = calls.fsync(fd);
    if (result == 0 || errno != EINTR) return result;
  }
}

// Reads what an open regular file holds, at most `limit` bytes.
keep::Contents read_open_file(const SystemCalls& calls, int fd, std::size_t size_hint,
                              std::size_t limit) {
  keep::Contents contents;
  std::string& bytes = contents.bytes;
  bytes.resize(std::min(limit, size_hint));
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used == limit) break;
      bytes.resize(std::min(limit, std::max(used * 2, used + kReadChunk)));
    }
    const ssize_t n = read_some(calls, fd, bytes.data() + used, bytes.size() - used);
    if (n < 0) return {reason_of(errno), {}, false};
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  if (used == limit) {
    char probe = 0;
    const ssize_t n = read_some(calls, fd, &probe, 1);
    if (n < 0) return {reason_of(errno), {}, false};
    contents.truncated = n > 0;
  }
  return contents;
}

// The lock of one file: flock on an open of it, given up when the open is closed.
class FileLock : public keep::Lock {
 public:
  FileLock(const SystemCalls& calls, std::string path, int fd)
      : m_calls(calls), m_path(std::move(path)), m_fd(fd) {}
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  ~FileLock() override {
    if (m_remove && still_named()) m_calls.unlink(m_path.c_str());
    m_calls.close(m_fd);
  }

  void remove_when_released() override { m_remove = true; }

 private:
  // Returns whether the path still names the locked file (else another file took its name, whose
  // lock is another's).
  bool still_named() const {
    struct stat locked {};
    struct stat named {};
    return m_calls.fstat(m_fd, &locked) == 0 && m_calls.stat(m_path.c_str(), &named) == 0 &&
           same_file(locked, named);
  }

  SystemCalls m_calls;
  std::string m_path;
  int m_fd;
  bool m_remove = false;
};

// Returns $NAME when it is set to an absolute path, else empty.
std::string absolute_variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

std::string home_from_user_database() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  struct passwd entry {};
  struct passwd* found = nullptr;
  while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  return found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/'
             ? std::string(found->pw_dir)
             : std::string();
}

}  // namespace

std::string reason_of(int error) {
  char buffer[512];
  const char* text = message_of(strerror_r(error, buffer, sizeof buffer), buffer);
  std::string reason = locale_text_to_utf8(text);
  if (reason.empty()) reason = "errno " + std::to_string(error);
  return reason;
}

KeptFolder::KeptFolder(std::string path, const SystemCalls& calls)
    : m_path(std::move(path)), m_calls(calls) {}

std::string KeptFolder::path() const {
  return m_path;
}

std::string KeptFolder::path_of(const std::string& name) const {
  return m_path + "/" + name;
}

keep::Failure KeptFolder::make() {
  struct stat status {};
  if (m_calls.stat(m_path.c_str(), &status) == 0) {
    return S_ISDIR(status.st_mode) ? keep::Failure() : reason_of(ENOTDIR);
  }
  // Each folder from the top down, as mkdir -p makes them.
  for (std::size_t end = m_path.find('/', 1);; end = m_path.find('/', end + 1)) {
    const std::string folder = m_path.substr(0, end);
    const bool last = end == std::string::npos;
    if (m_calls.mkdir(folder.c_str(), 0700) != 0) {
      const int error = errno;
      // An existing folder is no failure, whatever mkdir said of it (EEXIST, EACCES, EROFS).
      if (m_calls.stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        const int reason = error == EEXIST ? ENOTDIR : error;
        return last ? reason_of(reason) : folder + ": " + reason_of(reason);
      }
    }
    if (last) return {};
  }
}

std::vector<keep::Entry> KeptFolder::list() {
  std::vector<keep::Entry> entries;
  DIR* folder = m_calls.opendir(m_path.c_str());
  if (folder == nullptr) return entries;
  while (const struct dirent* entry = m_calls.readdir(folder)) {
    const std::string name = entry->d_name;
    struct stat status {};
    if (name == "." || name == ".." || m_calls.stat(path_of(name).c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode)) {
      continue;
    }
    entries.push_back({name, modified_of(status), static_cast<std::uint64_t>(status.st_size)});
  }
  m_calls.closedir(folder);
  return entries;
}

keep::Contents KeptFolder::read(const std::string& name, std::size_t limit) {
  // O_NONBLOCK: a pipe in the file's place must not hold the window's start.
  const int fd = m_calls.open(path_of(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
  if (fd < 0) {
    return errno == ENOENT ? keep::Contents() : keep::Contents{reason_of(errno), {}, false};
  }
  keep::Contents contents;
  struct stat status {};
  if (m_calls.fstat(fd, &status) != 0) {
    contents.failure = reason_of(errno);
  } else if (!S_ISREG(status.st_mode)) {
    contents.failure = reason_of(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
  } else {
    contents = read_open_file(m_calls, fd, static_cast<std::size_t>(status.st_size), limit);
  }
  m_calls.close(fd);
  return contents;
}

std::string KeptFolder::temporary_name(const std::string& name) {
  // Hidden and never "document-…": the store takes it for no document. The process's number says
  // whether its writer still runs.
  return "." + name + "." + std::to_string(getpid()) + "-" + std::to_string(++m_temporaries) +
         ".tmp";
}

void KeptFolder::remove_left_temporaries(const std::string& name) {
  DIR* folder = m_calls.opendir(m_path.c_str());
  if (folder == nullptr) return;
  const std::string prefix = "." + name + ".";
  std::vector<std::string> left;
  while (const struct dirent* entry = m_calls.readdir(folder)) {
    const std::string_view entry_name = entry->d_name;
    if (!entry_name.starts_with(prefix) || !entry_name.ends_with(".tmp")) continue;
    const std::optional<pid_t> writer = writer_of(entry_name.substr(prefix.size()));
    // Only a process that has ended: a running one (even one this process cannot signal, EPERM)
    // may yet rename its file.
    if (writer && *writer != getpid() && m_calls.kill(*writer, 0) != 0 && errno == ESRCH) {
      left.emplace_back(entry_name);
    }
  }
  m_calls.closedir(folder);
  for (const std::string& file : left) m_calls.unlink(path_of(file).c_str());
}

keep::Failure KeptFolder::replace(const std::string& name, std::string_view bytes) {
  remove_left_temporaries(name);
  std::string temporary;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < kTemporaryTries; ++tries) {
    temporary = path_of(temporary_name(name));
    fd = m_calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return reason_of(errno);
  }
  if (fd < 0) return reason_of(EEXIST);

  keep::Failure failure = write_all(fd, bytes);
  if (failure.empty() && sync_file(m_calls, fd) != 0) failure = reason_of(errno);
  // close is never tried again: Linux has closed the descriptor whatever it returns.
  if (m_calls.close(fd) != 0 && failure.empty()) failure = reason_of(errno);
  if (failure.empty() && m_calls.rename(temporary.c_str(), path_of(name).c_str()) != 0) {
    failure = reason_of(errno);
  }
  if (!failure.empty()) {
    m_calls.unlink(temporary.c_str());
    return failure;
  }
  return sync_folder();
}

keep::Failure KeptFolder::write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = m_calls.write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return reason_of(errno);
    }
    // A write of nothing would be tried for ever.
    if (n == 0) return reason_of(EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

keep::Failure KeptFolder::sync_folder() {
  const int fd = m_calls.open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return reason_of(errno);
  keep::Failure failure;
  if (sync_file(m_calls, fd) != 0) failure = reason_of(errno);
  m_calls.close(fd);
  return failure;
}

keep::Failure KeptFolder::rename(const std::string& from, const std::string& to) {
  const std::string from_path = path_of(from);
  const std::string to_path = path_of(to);
  if (m_calls.rename_noreplace(from_path.c_str(), to_path.c_str()) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return reason_of(errno);
  // The file system cannot rename without replacing: a second name, then the first goes.
  if (m_calls.link(from_path.c_str(), to_path.c_str()) != 0) return reason_of(errno);
  if (m_calls.unlink(from_path.c_str()) != 0) {
    const int error = errno;
    m_calls.unlink(to_path.c_str());
    return reason_of(error);
  }
  return {};
}

keep::Failure KeptFolder::remove(const std::string& name) {
  if (m_calls.unlink(path_of(name).c_str()) == 0) return sync_folder();
  return errno == ENOENT ? keep::Failure() : reason_of(errno);
}

std::unique_ptr<keep::Lock> KeptFolder::lock(const std::string& name) {
  const std::string path = path_of(name);
  for (int tries = 0; tries < kLockTries; ++tries) {
    const int fd = m_calls.open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    int locked = 0;
    do {
      locked = m_calls.flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      m_calls.close(fd);
      return nullptr;
    }
    // A process forgetting the document removes the file while it holds the lock; a lock on the
    // removed file locks nothing anyone else can open.
    struct stat opened {};
    struct stat named {};
    if (m_calls.fstat(fd, &opened) == 0 && m_calls.stat(path.c_str(), &named) == 0 &&
        same_file(opened, named)) {
      return std::make_unique<FileLock>(m_calls, path, fd);
    }
    m_calls.close(fd);
  }
  return nullptr;
}

std::string kept_folder_path() {
  if (std::string state = absolute_variable("XDG_STATE_HOME"); !state.empty()) {
    return state + "/tavrel";
  }
  std::string home = absolute_variable("HOME");
  if (home.empty()) home = home_from_user_database();
  return home.empty() ? std::string() : home + "/.local/state/tavrel";
}

}  // namespace tavrel::app::posix
