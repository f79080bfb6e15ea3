/*
 * Implements the whole-file layer on POSIX calls: reads that open without blocking and take only
 * regular files, and writes that go through a temporary file beside the target. writeFileAtomic
 * and writeFileNoReplace share writeTemporary (create the folder, clear stale temporaries, create
 * exclusively, fill, flush, close) and then publish it by a rename or a link; both, like
 * renameNoReplace and a successful exchange, end by flushing the folder. The open, write, sync,
 * rename, link and unlink calls go through step, which asks the one process-wide test hook first
 * and retries on EINTR. Errors are built as "PATH: REASON" by failWith.
 */
#include "platform/files/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <random>
#include <system_error>
#include <utility>

namespace tavrin::platform {
namespace fs = std::filesystem;
namespace {

// A function-local static: one hook for the whole process, empty until a ScopedFileFault sets it
// and empty again when that guard ends.
FileFaultHook& faultHook() {
  static FileFaultHook hook;
  return hook;
}

std::string reason(int error) { return std::strerror(error); }

// Always returns false so callers can `return failWith(...)`; `error` may be null, and then only
// the result reports the failure.
bool failWith(std::string* error, const fs::path& path, const std::string& why) {
  if (error) *error = path.string() + ": " + why;
  return false;
}

// Runs a system call step: the injected fault first, then the call; -1 leaves the reason in errno.
template <typename Call>
auto step(FileStep which, const fs::path& path, Call call) -> decltype(call()) {
  // A non-zero injected error skips the real call, so the caller sees exactly what a failed call
  // with that errno would give.
  if (int injected = injectedFileFault(which, path)) {
    errno = injected;
    return -1;
  }
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a directory, not a file";
  if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}

// Opens without blocking (a FIFO would wait for a writer) and accepts only a regular file.
int openRegular(const fs::path& path, uint64_t& size, std::string* error) {
  int fd = step(FileStep::Open, path, [&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
  // The comma expression records the reason and still yields -1 as the descriptor.
  if (fd < 0) return failWith(error, path, reason(errno)), -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // For a file that is not regular the reason names its kind (from kindOf) rather than an errno
    // text.
    const std::string why = S_ISREG(st.st_mode) ? reason(errno) : kindOf(st.st_mode);
    ::close(fd);
    return failWith(error, path, why), -1;
  }
  // The size is taken once at open; readRegularFile copes with a file that shrinks after this.
  size = static_cast<uint64_t>(st.st_size);
  return fd;
}

bool writeAll(int fd, std::span<const uint8_t> bytes, const fs::path& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = step(FileStep::Write, path, [&] { return ::write(fd, bytes.data() + done, bytes.size() - done); });
    if (n < 0) return false;
    // A write that accepts no bytes while data remains would loop forever, so it is reported as
    // EIO.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

fs::path folderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// The file a chain of links ends at (the path itself when it is not a link); nullopt on a loop.
std::optional<fs::path> resolveLinks(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    // A path whose status cannot be read counts as not a link and is returned as it is.
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    fs::path target = fs::read_symlink(path, ec);
    if (ec) return std::nullopt;
    // A relative target is relative to the link's folder: a link "cfg/a.ini" naming "real/a.ini"
    // continues at "cfg/real/a.ini".
    path = target.is_absolute() ? target : folderOf(path) / target;
  }
  errno = ELOOP;
  return std::nullopt;
}

// Temporary names: ".NAME.tmp-PID-RANDOM" beside the target. The process id tells a live writer's file
// from one left by a run that was killed.
std::string tempPrefix(const fs::path& target) { return "." + target.filename().string() + ".tmp-"; }

bool ownerIsGone(std::string_view rest) {
  int pid = 0;
  // The rest of the name must be "PID-RANDOM": for "1234-99" the digits give 1234 and the next
  // character is '-'. Anything else keeps the file.
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (ec != std::errc() || end == rest.data() + rest.size() || *end != '-' || pid <= 0) return false;
  // Signal 0 only probes; the file is removed just when no such process exists (ESRCH). This
  // process's own temporaries are never touched, nor those of a live process owned by someone
  // else.
  return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

void removeStaleTemporaries(const fs::path& target) {
  const std::string prefix = tempPrefix(target);
  std::error_code ec;
  // Iteration stops at the first directory error and removals ignore failures: clearing is best
  // effort and never fails the write.
  for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(prefix) && ownerIsGone(std::string_view(name).substr(prefix.size()))) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);  // removes a link itself, never what it names
    }
  }
}

// Creates the temporary file exclusively (a name that exists, even as a link, is never opened).
int createTemporary(const fs::path& target, fs::path& temp) {
  static std::atomic<uint32_t> counter{0};
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The counter term makes names differ between calls even if the random device repeats; only
    // EEXIST leads to another of the 100 attempts.
    const uint32_t unique = random() ^ (counter++ * 2654435761u);
    temp = folderOf(target) / (tempPrefix(target) + std::to_string(::getpid()) + "-" + std::to_string(unique));
    int fd = step(FileStep::CreateTemp, temp, [&] {
      // O_EXCL with O_NOFOLLOW makes an existing name, a link included, fail instead of being
      // opened or followed. The 0666 mode is reduced by the umask.
      return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    });
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool syncFolder(const fs::path& folder) {
  int fd = step(FileStep::SyncFolder, folder, [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return false;
  const int result = step(FileStep::SyncFolder, folder, [&] { return ::fsync(fd); });
  // errno is kept across close so the caller reads the reason of the open or fsync.
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return result == 0;
}

// Writes, flushes and closes the temporary file; a rewritten file keeps its permissions.
bool fillTemporary(int fd, const fs::path& temp, const fs::path& target, std::span<const uint8_t> bytes,
                   std::string& why) {
  struct stat old {};
  // Only the permission bits of an existing regular target are copied; a new file keeps the umask
  // default.
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  bool ok = writeAll(fd, bytes, temp);
  if (!ok) why = "cannot write: " + reason(errno);
  if (ok && step(FileStep::Sync, temp, [&] { return ::fsync(fd); }) != 0) {
    ok = false;
    why = "cannot flush to disk: " + reason(errno);
  }
  // close() is not retried on EINTR (the descriptor is gone either way); an injected fault still closes.
  const int injected = injectedFileFault(FileStep::Close, temp);
  // The descriptor is closed even after a failed write or flush; only the first failure's reason
  // is kept in `why`.
  const int closed = ::close(fd);
  if (ok && (injected || closed != 0)) {
    ok = false;
    why = "cannot write: " + reason(injected ? injected : errno);
  }
  return ok;
}

}  // namespace

int injectedFileFault(FileStep which, const fs::path& path) {
  const FileFaultHook& hook = faultHook();
  return hook ? hook(which, path) : 0;
}

ScopedFileFault::ScopedFileFault(FileFaultHook hook) { faultHook() = std::move(hook); }
ScopedFileFault::~ScopedFileFault() { faultHook() = nullptr; }

std::optional<std::vector<uint8_t>> readRegularFile(const fs::path& path, uintmax_t maxBytes, std::string* error) {
  uint64_t size = 0;
  const int fd = openRegular(path, size, error);
  if (fd < 0) return std::nullopt;
  // Checked before allocating, so an oversized file is refused without reading it.
  if (size > maxBytes) {
    ::close(fd);
    failWith(error, path, "is larger than " + std::to_string(maxBytes) + " bytes");
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failWith(error, path, reason(errno));
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;  // the file shrank meanwhile: what it holds now
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  // Shrinks to what was read when the file got shorter meanwhile.
  bytes.resize(done);
  return bytes;
}

std::optional<ReadOnlyFile> ReadOnlyFile::open(const fs::path& path, std::string* error) {
  uint64_t size = 0;
  const int fd = openRegular(path, size, error);
  if (fd < 0) return std::nullopt;
  return ReadOnlyFile(fd, size);
}

// The moved-from object gets -1 so its destructor does not close the descriptor now owned here.
ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool ReadOnlyFile::readAt(uint64_t offset, std::span<uint8_t> out) const {
  // Compared against the remaining length rather than offset + size, so no sum can overflow: with
  // size 10, offset 8 and 3 bytes wanted, 3 > 2 refuses it.
  if (offset > size_ || out.size() > size_ - offset) return false;
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // End of file before `out` is full (the file shrank) counts as a failed read.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

namespace {

// Creates the folder, clears stale temporaries and writes `bytes` to a new flushed temporary file beside
// `target`; false with the reason in `why`.
bool writeTemporary(const fs::path& target, std::span<const uint8_t> bytes, fs::path& temp, std::string& why) {
  const fs::path folder = folderOf(target);
  std::error_code ec;
  // A bare file name lives in ".", which needs no creating.
  if (target.has_parent_path()) fs::create_directories(folder, ec);
  if (ec) {
    why = "cannot create the folder " + folder.string() + ": " + ec.message();
    return false;
  }
  removeStaleTemporaries(target);
  const int fd = createTemporary(target, temp);
  if (fd < 0) {
    why = "cannot create a file in " + folder.string() + ": " + reason(errno);
    return false;
  }
  if (fillTemporary(fd, temp, target, bytes, why)) return true;
  ::unlink(temp.c_str());
  return false;
}

// A folder that cannot be flushed is reported (the new name stays); a file system that cannot flush
// folders at all (EINVAL) has nothing to flush.
bool flushFolderOf(const fs::path& path, const fs::path& target, std::string* error) {
  const fs::path folder = folderOf(target);
  // errno here is the one syncFolder kept from its failing open or fsync.
  if (!syncFolder(folder) && errno != EINVAL) {
    return failWith(error, path, "cannot flush the folder " + folder.string() + ": " + reason(errno));
  }
  return true;
}

bool unsupportedByFileSystem(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

}  // namespace

bool writeFileAtomic(const fs::path& path, std::span<const uint8_t> bytes, std::string* error, WriteOptions options) {
  // Without throughSymlink the rename below replaces a link at `path` itself with the new regular
  // file.
  std::optional<fs::path> resolved = options.throughSymlink ? resolveLinks(path) : std::optional(path);
  if (!resolved) return failWith(error, path, reason(errno));
  const fs::path& target = *resolved;
  fs::path temp;
  std::string why;
  if (!writeTemporary(target, bytes, temp, why)) return failWith(error, path, why);
  // The temporary lies in the target's own folder, so the rename replaces the target in one step.
  if (step(FileStep::Rename, target, [&] { return ::rename(temp.c_str(), target.c_str()); }) != 0) {
    why = "cannot replace the file: " + reason(errno);
    ::unlink(temp.c_str());
    return failWith(error, path, why);
  }
  // The new content is already in place when only the folder flush fails; false then reports just
  // that.
  return flushFolderOf(path, target, error);
}

bool writeFileNoReplace(const fs::path& path, std::span<const uint8_t> bytes, std::string* error) {
  fs::path temp;
  std::string why;
  if (!writeTemporary(path, bytes, temp, why)) return failWith(error, path, why);
  // link fails with EEXIST when any file holds the name, one created after the check included;
  // errno is saved before the unlink below can change it.
  const int linked = step(FileStep::Link, path, [&] { return ::link(temp.c_str(), path.c_str()); });
  const int saved = errno;
  ::unlink(temp.c_str());
  if (linked != 0) return failWith(error, path, reason(saved));
  return flushFolderOf(path, path, error);
}

bool renameNoReplace(const fs::path& from, const fs::path& to, std::string* error) {
  int result = step(FileStep::Rename, to, [&] { return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE); });
  if (result != 0 && unsupportedByFileSystem(errno)) {
    // The fallback is two steps: between the link and the unlink both names exist, and if the
    // unlink fails both remain and false is returned.
    result = step(FileStep::Link, to, [&] { return ::link(from.c_str(), to.c_str()); });
    if (result == 0) result = step(FileStep::Remove, from, [&] { return ::unlink(from.c_str()); });
  }
  if (result != 0) return failWith(error, to, "cannot rename " + from.filename().string() + ": " + reason(errno));
  return flushFolderOf(to, to, error);
}

ExchangeResult exchangeFiles(const fs::path& a, const fs::path& b, std::string* error) {
  const int result = step(FileStep::Exchange, b, [&] { return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE); });
  // Done only when the folder flush also succeeds; the names are already swapped when it reports
  // Failed.
  if (result == 0) return flushFolderOf(b, b, error) ? ExchangeResult::Done : ExchangeResult::Failed;
  // errno still holds the renameat2 failure, as the failed step sets no later errno.
  if (unsupportedByFileSystem(errno)) return ExchangeResult::Unsupported;
  failWith(error, b, "cannot exchange with " + a.filename().string() + ": " + reason(errno));
  return ExchangeResult::Failed;
}

bool removeFile(const fs::path& path, std::string* error) {
  if (step(FileStep::Remove, path, [&] { return ::unlink(path.c_str()); }) != 0) {
    return failWith(error, path, "cannot delete: " + reason(errno));
  }
  return true;
}

}  // namespace tavrin::platform
