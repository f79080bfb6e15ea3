/*
 * Takes an exclusive, non-blocking advisory lock on "<dir>/<name>.lock" so that only one instance
 * runs per lock name. On success the caller owns a FileLock, and the lock lasts while that object
 * lives. On failure it returns nullptr and reports the kind and a "path: reason" message through
 * whichever out-parameters are non-null.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files/file_io.h"
#include "platform/host.h"

namespace tavrin::platform {
namespace {

// Holds the locked descriptor; closing it in the destructor releases the flock.
class FileLock final : public InstanceLock {
 public:
  explicit FileLock(int fd) : fd_(fd) {}
  ~FileLock() override { ::close(fd_); }

 private:
  int fd_;
};

// Fills only the out-parameters that are given and always returns nullptr, so each failure path is
// a single return.
std::unique_ptr<InstanceLock> noLock(LockFailure kind, LockFailure* failure, const std::string& path, int error,
                                     std::string* message) {
  if (failure) *failure = kind;
  if (message) *message = path + ": " + std::strerror(error);
  return nullptr;
}

}  // namespace

std::unique_ptr<InstanceLock> acquireInstanceLock(const std::string& dir, const std::string& name,
                                                  LockFailure* failure, std::string* error) {
  // Reset first, so a successful call leaves None in the caller's variable.
  if (failure) *failure = LockFailure::None;
  std::error_code ec;
  // The error is ignored here; if the folder is missing, the open below fails and reports it.
  std::filesystem::create_directories(dir, ec);
  const std::string path = (std::filesystem::path(dir) / (name + ".lock")).string();
  int fd = -1;
  // A nonzero injected errno stands for a failed open, so it takes the Unavailable path below with
  // that errno.
  if (int injected = injectedFileFault(FileStep::Lock, path)) {
    errno = injected;
  } else {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    // A lock file that exists in a folder that cannot be written still takes a lock read-only.
    if (fd < 0 && (errno == EROFS || errno == EACCES)) {
      // Keeps the first open's errno, so the reported reason is the original one when the
      // read-only retry also fails.
      const int why = errno;
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
      if (fd < 0) errno = why;
    }
  }
  if (fd < 0) return noLock(LockFailure::Unavailable, failure, path, errno, error);
  // LOCK_NB makes a second instance fail at once: EWOULDBLOCK means another process holds the
  // lock, and any other error counts as Unavailable.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    ::close(fd);
    return noLock(why == EWOULDBLOCK ? LockFailure::HeldByAnother : LockFailure::Unavailable, failure, path, why,
                  error);
  }
  return std::make_unique<FileLock>(fd);
}

}  // namespace tavrin::platform
