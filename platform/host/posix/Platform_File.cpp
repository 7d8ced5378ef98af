/*
 * Writes a file so that readers see either the old contents or all of the new ones. It also
 * reports writability and free space, reads regular files by offset, and takes exclusive
 * whole-file locks. WriteFileAtomically writes a fresh temporary file beside the target, syncs it,
 * renames it over the target and syncs the folder. It then sweeps away temporaries left by writers
 * that are gone. TFileReader keeps the descriptor and size set by Open for ReadAt and NextData,
 * and TFileLock holds its lock from construction to destruction.
 */
#include "platform/Platform_File.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vl {

namespace {

// Loops because write may take only part of the data. An interrupted call is retried; any other
// error returns false, and the part already written stays.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Makes the rename itself durable.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Temporary files of this target that a killed writer left behind: "<name>.tmp<pid>_<n>" of a
// process that no longer runs.
void RemoveLeftovers(const fs::path& target) {
  const std::string prefix = target.filename().string() + ".tmp";
  std::error_code ec;
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    // atol reads the digits after ".tmp" and stops at the '_', so "save.tmp4242_7" gives 4242. A
    // name with no digits there gives 0 and is kept.
    const pid_t pid = pid_t(std::atol(name.c_str() + prefix.size()));
    // Signal 0 only tests whether the process exists. ESRCH means no process has that pid; any
    // other outcome keeps the file.
    if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) fs::remove(it->path(), ec);
  }
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view contents) {
  static std::atomic<unsigned> counter{0};
  const fs::path target(path);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    // The pid keeps processes apart and the counter keeps calls within one process apart. With
    // O_EXCL a taken name fails with EEXIST, and the next number is tried.
    temp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  // A replaced file keeps its permissions; a new one gets the usual ones.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  // The fsync comes before the rename, so the name never points at a file whose data has not
  // reached the disk.
  const bool written = WriteAll(fd, contents) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(target.parent_path());
  RemoveLeftovers(target);
  return true;
}

bool CanWrite(const std::string& path) {
  return ::access(path.c_str(), W_OK) == 0;
}

std::optional<RDiskSpace> DiskSpace(const std::string& path) {
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
  return RDiskSpace{uint64_t(info.f_bavail) * info.f_frsize, uint64_t(info.f_blocks) * info.f_frsize};
}

TFileReader::~TFileReader() {
  if (fr_fd >= 0) ::close(fr_fd);
}

bool TFileReader::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0) return false;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // The old descriptor is closed only after the new file passes its checks, so a failed Open
  // leaves the reader on its previous file.
  if (fr_fd >= 0) ::close(fr_fd);
  fr_fd = fd;
  fr_size = uint64_t(st.st_size);
  return true;
}

size_t TFileReader::ReadAt(uint64_t offset, uint8_t* to, size_t n) const {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fr_fd, to + done, n - done, off_t(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += size_t(got);
  }
  return done;
}

uint64_t TFileReader::NextData(uint64_t offset) const {
  if (offset >= fr_size) return fr_size;
  const off_t data = ::lseek(fr_fd, off_t(offset), SEEK_DATA);
  if (data >= 0) return uint64_t(data);
  // ENXIO means only a hole lies between offset and the end, so the end is returned. On any other
  // error, offset itself is treated as data.
  return errno == ENXIO ? fr_size : offset;
}

TFileLock::TFileLock(const std::string& path)
    : fl_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
  while (fl_fd >= 0 && ::flock(fl_fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

TFileLock::~TFileLock() {
  if (fl_fd >= 0) ::close(fl_fd); // closing releases the lock
}

} // namespace vl
