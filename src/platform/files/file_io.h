#pragma once
// The engine's one door to the file system for whole files: reads that accept only regular files
// and never block, and atomic writes that cannot be redirected by a planted link or left half done.
// Errors read "PATH: REASON", the reason being the system's own ("Permission denied", "Is a directory").
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavrin::platform {

// Reads a regular file whole. nullopt (and the reason in `error`) when it cannot be opened, is not a
// regular file (a directory, device or FIFO is opened without blocking and refused), or holds more than
// `maxBytes` bytes.
std::optional<std::vector<uint8_t>> readRegularFile(const std::filesystem::path& path, uintmax_t maxBytes,
                                                    std::string* error = nullptr);

// A read-only regular file for reading ranges (the archives): opened without blocking, checked to be a
// regular file.
class ReadOnlyFile {
 public:
  static std::optional<ReadOnlyFile> open(const std::filesystem::path& path, std::string* error = nullptr);
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  uint64_t size() const { return size_; }
  // Fills `out` from `offset`; false when the range is not wholly inside the file or a read fails.
  bool readAt(uint64_t offset, std::span<uint8_t> out) const;

 private:
  ReadOnlyFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  int fd_ = -1;
  uint64_t size_ = 0;
};

struct WriteOptions {
  // When the target is a symbolic link, write the file it names (atomically, beside it) instead of
  // replacing the link with a regular file. For files a user may keep elsewhere (settings).
  bool throughSymlink = false;
};

// Writes `bytes` to `path` so that at any moment the file is either its old or its new content, whole:
// a temporary file with a unique name is created in the same folder (never following a link, never
// reusing a name), written and checked, flushed to disk, renamed over the target, and the folder is
// flushed. Temporary files of the same target left by a run that was killed are removed first. The
// parent folder is created when missing. A link at `path` itself is replaced unless
// `options.throughSymlink`.
bool writeFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* error = nullptr,
                     WriteOptions options = {});

// Writes `bytes` to a new file `path` that must not exist: a temporary file beside it is written and
// flushed, then linked to `path`, which fails with "File exists" when a file of that name is there, also
// one that appeared meanwhile. An existing file is never replaced.
bool writeFileNoReplace(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                        std::string* error = nullptr);

// Renames `from` to `to` only when `to` does not exist ("File exists" otherwise), in one step where the
// file system offers it, else by a link and an unlink.
bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error = nullptr);

// Swaps two existing files in one step. Unsupported when the file system cannot exchange names (the
// caller then takes another route); Failed with the reason in `error` for any other failure.
enum class ExchangeResult { Done, Unsupported, Failed };
ExchangeResult exchangeFiles(const std::filesystem::path& a, const std::filesystem::path& b,
                             std::string* error = nullptr);

// Removes a file (a link itself, never what it names).
bool removeFile(const std::filesystem::path& path, std::string* error = nullptr);

// The steps of the file layer a test can make fail.
enum class FileStep { Open, CreateTemp, Write, Sync, Close, Rename, SyncFolder, Lock, Exchange, Link, Remove };

// Tests only: every step asks the hook first; a non-zero result is the error number the step fails
// with (EACCES, ENOSPC, EROFS …), as the system would report it. CI runs as root, so permissions alone
// cannot make a write fail. The hook is removed when the guard ends.
using FileFaultHook = std::function<int(FileStep step, const std::filesystem::path& path)>;
class ScopedFileFault {
 public:
  explicit ScopedFileFault(FileFaultHook hook);
  ~ScopedFileFault();
  ScopedFileFault(const ScopedFileFault&) = delete;
  ScopedFileFault& operator=(const ScopedFileFault&) = delete;
};

// The error number the hook asks for at `step`, or 0 (for the platform code that takes locks).
int injectedFileFault(FileStep step, const std::filesystem::path& path);

}  // namespace tavrin::platform
