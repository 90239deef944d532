/*
 * Keeps a child's input in an anonymous memory file that is rewritten in place, and fills gaps
 * among the standard descriptors.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "tools/process/child_process.h"

namespace process {

child_input::child_input() {
  fd_ = memfd_create("child-input", MFD_CLOEXEC);
}

child_input::~child_input() {
  if (fd_ >= 0) close(fd_);
}

int child_input::set(const std::string& content) {
  if (fd_ < 0) return EBADF;
  // Emptied first, or shorter content would keep the tail of the longer one before it.
  if (ftruncate(fd_, 0) != 0) return errno;
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t written =
        pwrite(fd_, content.data() + done, content.size() - done, static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return written < 0 ? errno : ENOSPC;
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

int open_standard_descriptors() {
  int closed = 0;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // With 0 and 2 closed the result is 1 | 4 = 5.
    closed |= 1 << fd;
    // open takes the lowest free number, which is normally fd itself.
    const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
  return closed;
}

}  // namespace process
