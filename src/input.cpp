#include "input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "tarvok.h"

bool readTextFile(const char* path, fileBytes& file) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Closed on every way out, std::bad_alloc from the buffer included.
  struct closer {
    int fd;
    ~closer() { ::close(fd); }
  } closeOnReturn{fd};
  // Sized from the file, one byte over so that a single read can meet the
  // end; a file that grows, or reports no size (a pipe), grows the buffer.
  struct stat status;
  std::size_t capacity = ::fstat(fd, &status) == 0 && status.st_size > 0
                             ? static_cast<std::size_t>(status.st_size) + 1
                             : std::size_t{1} << 16;
  file.data.reset(new char[capacity]);
  file.size = 0;
  for (;;) {
    if (file.size == capacity) {
      capacity *= 2;
      std::unique_ptr<char[]> larger(new char[capacity]);
      std::memcpy(larger.get(), file.data.get(), file.size);
      file.data = std::move(larger);
    }
    const ssize_t got =
        ::read(fd, file.data.get() + file.size, capacity - file.size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    file.size += static_cast<std::size_t>(got);
  }
}
