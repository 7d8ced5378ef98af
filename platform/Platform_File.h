#pragma once
// File services, most of them needing the operating system's own calls.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vl {

// Replaces the file at path (a path of this system) with contents so that a crash or kill at any
// moment leaves either the old or the new file: the contents go to a temporary file in the same
// folder, which is flushed to disk and renamed over the old one. False when any step failed; the
// old file is then untouched and no temporary file is left behind. The temporary files that writers
// killed in the middle of a write left beside it are removed after a successful write.
bool WriteFileAtomically(const std::string& path, std::string_view contents);

// The whole contents of the file at path; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Whether this process may write to the file or folder at path.
bool CanWrite(const std::string& path);

// A regular file read piece by piece at any offset, so that a file of any size is looked through in
// a small buffer.
class TFileReader {
public:
  TFileReader() = default;
  TFileReader(const TFileReader&) = delete;
  TFileReader& operator=(const TFileReader&) = delete;
  ~TFileReader();
  // False when path is not a regular file or cannot be opened for reading.
  bool Open(const std::string& path);
  uint64_t Size() const { return fr_size; }
  // Reads up to n bytes at offset; the number read (fewer only at the end of the file or on an error).
  size_t ReadAt(uint64_t offset, uint8_t* to, size_t n) const;
  // The first offset from offset on that holds data: the holes of a sparse file, which read as zero
  // bytes, are passed over. offset itself where the file system cannot tell; Size() past the last.
  uint64_t NextData(uint64_t offset) const;

private:
  int fr_fd = -1;
  uint64_t fr_size = 0;
};

// An advisory lock on the file at path (made when missing), held while the object lives; other
// processes taking the same lock wait. Without the file (a folder that cannot be written) nothing is
// locked.
class TFileLock {
public:
  explicit TFileLock(const std::string& path);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

private:
  int fl_fd = -1;
};

struct RDiskSpace {
  uint64_t ds_free = 0; // what an unprivileged process may still use
  uint64_t ds_size = 0;
};
// The space of the file system that holds path, or nothing when it cannot be asked.
std::optional<RDiskSpace> DiskSpace(const std::string& path);

} // namespace vl
