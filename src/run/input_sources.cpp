// Where a run's text comes from: readTextFile, readWholeInput, readWord,
// restOfLine and descriptorInput, declared in input_sources.h.
#include "run/input_sources.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ios>
#include <new>
#include <utility>

#include "run/input_failures.h"
#include "run/seek_data.h"

namespace {

// The first buffer for a file whose size is not known (a FIFO, a device)
// and the buffer that descriptorInput reads into.
constexpr std::size_t firstBuffer = std::size_t{1} << 16;
// The blocks that readWord reads a long word in, straight from the
// descriptor.
constexpr std::size_t wordBlock = std::size_t{1} << 20;

// White space as the prompt's word sees it: blank, \t, \n, \v, \f, \r.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Index of the first white-space byte of p[0, n), or n. Sixteen bytes at a
// time, as the compiler's vector types allow on every target: a byte b is
// white space when b is ' ' or b - '\t' (wrapping) is below 5.
std::size_t firstSpace(const char* p, std::size_t n) {
  typedef unsigned char sixteen __attribute__((vector_size(16)));
  std::size_t i = 0;
  for (; n - i >= 16; i += 16) {
    sixteen x;
    std::memcpy(&x, p + i, sizeof x);
    const sixteen flagged = (x == ' ') | (x - '\t' < 5);
    std::uint64_t halves[2];
    std::memcpy(halves, &flagged, sizeof halves);
    if ((halves[0] | halves[1]) != 0) break;
  }
  while (i < n && !isSpace(p[i])) ++i;
  return i;
}

// A mapped file, for the SIGBUS handler: a read of a page that the file has
// lost since it was mapped raises SIGBUS at an address inside [begin, end).
// One slot, claimed by `taken`; the message is written before the range is
// published and the range cleared before the mapping goes.
struct guardedMapping {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  char message[600];
  std::size_t messageLength = 0;
};
guardedMapping guarded;
struct sigaction previousBusAction;

void onBusError(int signal, siginfo_t* info, void*) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  const std::uintptr_t begin = guarded.begin.load();
  if (begin != 0 && at >= begin && at < guarded.end.load()) {
    const char* p = guarded.message;
    std::size_t left = guarded.messageLength;
    while (left > 0) {
      const ssize_t wrote = ::write(2, p, left);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) break;
      p += wrote;
      left -= static_cast<std::size_t>(wrote);
    }
    ::_exit(1);
  }
  // Not the mapping's: as if this handler were not there. A fault happens
  // again on return, under the previous action; a signal that was sent is
  // sent again.
  ::sigaction(SIGBUS, &previousBusAction, nullptr);
  if (info->si_code <= 0) ::raise(signal);
}

// Claims the slot for a mapping of the file called `name`; false if another
// mapping holds it.
bool claimGuard(const char* name) {
  if (guarded.taken.exchange(true)) return false;
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &previousBusAction) == 0;
  }();
  if (!installed) {
    guarded.taken = false;
    return false;
  }
  const int length = std::snprintf(
      guarded.message, sizeof guarded.message,
      "tarvok: %s shrank while it was being read\n", shownName(name).c_str());
  guarded.messageLength = length < 0 ? 0 : static_cast<std::size_t>(length);
  if (guarded.messageLength >= sizeof guarded.message) {
    // A very long name is cut short; the line still ends.
    guarded.messageLength = sizeof guarded.message - 1;
    guarded.message[guarded.messageLength - 1] = '\n';
  }
  return true;
}

void publishGuard(const void* mapping, std::size_t length) {
  const auto begin = reinterpret_cast<std::uintptr_t>(mapping);
  guarded.end = begin + length;
  guarded.begin = begin;
}

void releaseGuard() {
  guarded.begin = 0;
  guarded.end = 0;
  guarded.taken = false;
}

// Room for a word longer than descriptorInput's buffer, while its end is
// sought: anonymous memory that mremap grows without copying, backed by
// huge pages where the kernel has them, and given back to the kernel as
// soon as the word is copied out, rather than left in the allocator's free
// lists while the tree is built.
class spill {
 public:
  spill() = default;
  spill(const spill&) = delete;
  spill& operator=(const spill&) = delete;
  ~spill() {
    if (base != nullptr) ::munmap(base, capacity);
  }

  char* data() const { return static_cast<char*>(base); }
  std::size_t room() const { return capacity; }

  // Makes room for `wanted` bytes in all, keeping those held; at least
  // doubles. Throws std::bad_alloc when the address space is refused.
  void reserve(std::size_t wanted) {
    if (wanted <= capacity) return;
    const std::size_t huge = std::size_t{1} << 21;
    const std::size_t grown =
        (std::max(wanted, capacity * 2) + huge - 1) / huge * huge;
    void* const moved = base == nullptr
                            ? ::mmap(nullptr, grown, PROT_READ | PROT_WRITE,
                                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                            : ::mremap(base, capacity, grown, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) throw std::bad_alloc();
    base = moved;
    capacity = grown;
#ifdef MADV_HUGEPAGE
    ::madvise(base, capacity, MADV_HUGEPAGE);
#endif
  }

 private:
  void* base = nullptr;
  std::size_t capacity = 0;
};

}  // namespace

// What input_sources.h declares, with access to the insides of fileBytes and
// descriptorInput.
class fileReader {
 public:
  enum class mapped { yes, no };

  // Maps bytes [from, size) of the regular file `fd` into `file`. `no` when
  // the file cannot be mapped (another mapping is guarded, or the file
  // system does not map files), so that the caller reads it instead. Throws
  // std::bad_alloc when the address space is refused.
  static mapped map(int fd, off_t from, off_t size, const char* name,
                    fileBytes& file) {
    if (!claimGuard(name)) return mapped::no;
    // A hole at the start reads as zero bytes, which the notation skips:
    // the text starts at its last byte, the one the driver drops.
    off_t data = seekData(fd, from);
    if (data < 0) data = errno == ENXIO ? size : from;
    const off_t textStart = data > from ? std::min(data, size) - 1 : from;
    const off_t page = ::sysconf(_SC_PAGESIZE);
    const off_t mapFrom = textStart / page * page;
    const std::size_t length = static_cast<std::size_t>(size - mapFrom);
    void* mapping =
        ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, mapFrom);
    if (mapping == MAP_FAILED) {
      const int error = errno;
      releaseGuard();
      if (error == ENOMEM) throw std::bad_alloc();
      // SEEK_DATA moved the offset; the caller reads from `from`.
      ::lseek(fd, from, SEEK_SET);
      return mapped::no;
    }
    file = fileBytes();
    file.mapping = mapping;
    file.mappingLength = length;
    file.start = static_cast<const char*>(mapping) + (textStart - mapFrom);
    file.size = static_cast<std::size_t>(size - textStart);
    file.skipped = static_cast<std::size_t>(textStart - from);
    publishGuard(mapping, length);
    return mapped::yes;
  }

  // Makes room for `more` bytes after the `size` that `file`'s buffer
  // holds, doubling its `capacity` at least.
  static void makeRoom(fileBytes& file, std::size_t& capacity,
                       std::size_t more) {
    if (capacity - file.size >= more) return;
    const std::size_t wanted = std::max(capacity * 2, file.size + more);
    // realloc moves a large block by remapping its pages, not copying.
    void* const larger = std::realloc(file.buffer, wanted);
    if (larger == nullptr) throw std::bad_alloc();
    file.buffer = static_cast<char*>(larger);
    file.start = file.buffer;
    capacity = wanted;
  }

  // Reads `fd` to its end into `file`, after the `kept` bytes at `prefix`,
  // into a buffer of `capacity` bytes at first that doubles as it fills.
  // False on a read error.
  static bool readToEnd(int fd, const char* prefix, std::size_t kept,
                        std::size_t capacity, fileBytes& file) {
    file = fileBytes();
    std::size_t room = 0;
    makeRoom(file, room, std::max(capacity, kept + 1));
    if (kept != 0) std::memcpy(file.buffer, prefix, kept);
    file.size = kept;
    for (;;) {
      makeRoom(file, room, 1);
      const ssize_t got = ::read(fd, file.buffer + file.size, room - file.size);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      if (got == 0) return true;
      file.size += static_cast<std::size_t>(got);
    }
  }

  // Reads the stream buffer `source` to its end into `file`. False when
  // the buffer throws, as a failed read does.
  static bool readToEnd(std::streambuf& source, fileBytes& file) {
    file = fileBytes();
    std::size_t room = 0;
    try {
      for (;;) {
        makeRoom(file, room, firstBuffer);
        const auto wanted = static_cast<std::streamsize>(room - file.size);
        const std::streamsize got =
            source.sgetn(file.buffer + file.size, wanted);
        file.size += static_cast<std::size_t>(got);
        if (got < wanted) return true;
      }
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
      return false;
    }
  }

  static bool readAll(descriptorInput& source, std::istream& in,
                      fileBytes& file) {
    // Bytes read ahead go back to a descriptor that can seek, so that a
    // mapping can start where they do.
    source.sync();
    const std::size_t ahead =
        static_cast<std::size_t>(source.egptr() - source.gptr());
    struct stat status;
    if (ahead == 0 && ::fstat(source.fd(), &status) == 0 &&
        S_ISREG(status.st_mode) && status.st_size > 0) {
      const off_t from = ::lseek(source.fd(), 0, SEEK_CUR);
      if (from >= 0 && from >= status.st_size) {
        file = fileBytes();
        in.setstate(std::ios::eofbit);
        return true;
      }
      if (from >= 0 && map(source.fd(), from, status.st_size, "standard input",
                           file) == mapped::yes) {
        ::lseek(source.fd(), status.st_size, SEEK_SET);
        in.setstate(std::ios::eofbit);
        return true;
      }
    }
    const bool read =
        readToEnd(source.fd(), source.gptr(), ahead, firstBuffer, file);
    source.setg(source.eback(), source.egptr(), source.egptr());
    in.setstate(read ? std::ios::eofbit : std::ios::badbit);
    return read;
  }

  // Refills `source`'s buffer; the bytes read, 0 at the end, -1 on error.
  static ssize_t refill(descriptorInput& source) {
    if (!source.storage) {
      source.storage.reset(new char[firstBuffer]);
      source.capacity = firstBuffer;
    }
    for (;;) {
      const ssize_t got =
          ::read(source.fd(), source.storage.get(), source.capacity);
      if (got < 0 && errno == EINTR) continue;
      char* const base = source.storage.get();
      source.setg(base, base, base + std::max<ssize_t>(got, 0));
      return got;
    }
  }

  // What restOfLine finds after `source`'s next byte: in its buffer, or,
  // where nothing is buffered and the descriptor can seek, read from its
  // offset without moving it.
  static std::string restOfLine(descriptorInput& source, std::size_t limit) {
    std::string ahead;
    if (source.gptr() != source.egptr()) {
      ahead.assign(source.gptr(),
                   std::min<std::size_t>(limit, source.egptr() - source.gptr()));
    } else if (const off_t at = ::lseek(source.fd(), 0, SEEK_CUR); at >= 0) {
      ahead.resize(limit);
      ssize_t got;
      do {
        got = ::pread(source.fd(), ahead.data(), limit, at);
      } while (got < 0 && errno == EINTR);
      ahead.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    }
    return ahead.substr(0, ahead.find('\n'));
  }

  static wordStatus readWord(descriptorInput& source, std::istream& in,
                             std::string& word) {
    // White space first, through the buffer.
    for (;;) {
      while (source.gptr() != source.egptr() && isSpace(*source.gptr())) {
        source.gbump(1);
      }
      if (source.gptr() != source.egptr()) break;
      const ssize_t got = refill(source);
      if (got == 0) {
        in.setstate(std::ios::eofbit | std::ios::failbit);
        return wordStatus::none;
      }
      if (got < 0) {
        in.setstate(std::ios::badbit);
        return wordStatus::failed;
      }
    }
    // The word, while it lies in the buffer.
    const char* const begin = source.gptr();
    const std::size_t buffered =
        static_cast<std::size_t>(source.egptr() - begin);
    const std::size_t inBuffer = firstSpace(begin, buffered);
    if (inBuffer < buffered) {
      word.assign(begin, inBuffer);
      source.gbump(static_cast<int>(inBuffer));
      source.sync();
      return wordStatus::read;
    }
    // A longer word: read on in large blocks, straight from the
    // descriptor, until its end is found.
#ifdef F_SETPIPE_SZ
    // From a pipe, a block a read; fails harmlessly on anything else.
    ::fcntl(source.fd(), F_SETPIPE_SZ, static_cast<int>(wordBlock));
#endif
    spill room;
    room.reserve(buffered + wordBlock);
    std::memcpy(room.data(), begin, buffered);
    source.setg(source.eback(), source.egptr(), source.egptr());
    std::size_t filled = buffered;
    std::size_t end = 0;  // of the word
    wordStatus status = wordStatus::read;
    for (;;) {
      room.reserve(filled + wordBlock);
      char* const at = room.data() + filled;
      const ssize_t got = ::read(source.fd(), at, wordBlock);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        status = got == 0 ? wordStatus::read : wordStatus::failed;
        in.setstate(got == 0 ? std::ios::eofbit : std::ios::badbit);
        end = filled;
        break;
      }
      const std::size_t space = firstSpace(at, static_cast<std::size_t>(got));
      filled += static_cast<std::size_t>(got);
      if (space < static_cast<std::size_t>(got)) {
        end = filled - static_cast<std::size_t>(got) + space;
        break;
      }
    }
    word.assign(room.data(), end);
    // What was read past the word goes back to the descriptor, or stays in
    // the buffer where it cannot seek.
    const std::size_t past = filled - end;
    if (past != 0 &&
        ::lseek(source.fd(), -static_cast<off_t>(past), SEEK_CUR) < 0) {
      source.hold(room.data() + end, past);
    }
    return status;
  }
};

descriptorCloser::~descriptorCloser() {
  if (fd >= 0) ::close(fd);
}

fileBytes::fileBytes(fileBytes&& other) noexcept
    : mapping(std::exchange(other.mapping, nullptr)),
      mappingLength(std::exchange(other.mappingLength, 0)),
      buffer(std::exchange(other.buffer, nullptr)),
      start(std::exchange(other.start, nullptr)),
      size(std::exchange(other.size, 0)),
      skipped(std::exchange(other.skipped, 0)) {}

fileBytes& fileBytes::operator=(fileBytes&& other) noexcept {
  if (this != &other) {
    release();
    mapping = std::exchange(other.mapping, nullptr);
    mappingLength = std::exchange(other.mappingLength, 0);
    buffer = std::exchange(other.buffer, nullptr);
    start = std::exchange(other.start, nullptr);
    size = std::exchange(other.size, 0);
    skipped = std::exchange(other.skipped, 0);
  }
  return *this;
}

fileBytes::~fileBytes() { release(); }

void fileBytes::release() noexcept {
  if (mapping != nullptr) {
    releaseGuard();
    ::munmap(mapping, mappingLength);
  }
  std::free(buffer);
  mapping = nullptr;
  mappingLength = 0;
  buffer = nullptr;
  start = nullptr;
  size = 0;
  skipped = 0;
}

bool readTextFile(const char* path, fileBytes& file) {
  file = fileBytes();  // first, so that its mapping frees the slot
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int error = 0;  // the failed read's errno, kept across the close
  {
    const descriptorCloser closeOnReturn{fd};
    struct stat status;
    const bool known = ::fstat(fd, &status) == 0 && status.st_size > 0;
    // A regular file of size 0 may still hold bytes (as files under /proc
    // do): it is read, as a FIFO is.
    if (known && S_ISREG(status.st_mode) &&
        fileReader::map(fd, 0, status.st_size, path, file) ==
            fileReader::mapped::yes) {
      return true;
    }
    // One byte over the known size, so that a single read can meet the end.
    if (fileReader::readToEnd(
            fd, nullptr, 0,
            known ? static_cast<std::size_t>(status.st_size) + 1 : firstBuffer,
            file)) {
      return true;
    }
    error = errno;
  }
  errno = error;
  return false;
}

bool readWholeInput(std::istream& in, fileBytes& file) {
  file = fileBytes();
  if (auto* source = dynamic_cast<descriptorInput*>(in.rdbuf())) {
    return fileReader::readAll(*source, in, file);
  }
  std::streambuf* const buffer = in.rdbuf();
  if (buffer == nullptr || !fileReader::readToEnd(*buffer, file)) {
    in.setstate(std::ios::badbit);
    return false;
  }
  in.setstate(std::ios::eofbit);
  return true;
}

std::string restOfLine(std::istream& in, std::size_t limit) {
  std::streambuf* const buffer = in.rdbuf();
  if (buffer == nullptr || !in.good()) return {};
  if (auto* source = dynamic_cast<descriptorInput*>(buffer)) {
    return fileReader::restOfLine(*source, limit);
  }
  // Any other buffer: read ahead where it can seek back.
  const auto at = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
  if (at == std::streampos(-1)) return {};
  std::string ahead(limit, '\0');
  try {
    ahead.resize(static_cast<std::size_t>(buffer->sgetn(ahead.data(),
                                                         ahead.size())));
  } catch (...) {
    ahead.clear();
  }
  buffer->pubseekpos(at, std::ios::in);
  return ahead.substr(0, ahead.find('\n'));
}

wordStatus readWord(std::istream& in, std::string& word) {
  word.clear();
  if (!in.good()) {
    const bool bad = in.bad();
    in.setstate(std::ios::failbit);
    return bad ? wordStatus::failed : wordStatus::none;
  }
  if (auto* source = dynamic_cast<descriptorInput*>(in.rdbuf())) {
    return fileReader::readWord(*source, in, word);
  }
  std::streambuf* const buffer = in.rdbuf();
  if (buffer == nullptr) {
    in.setstate(std::ios::badbit);
    return wordStatus::failed;
  }
  using traits = std::char_traits<char>;
  try {
    traits::int_type c = buffer->sgetc();
    while (c != traits::eof() && isSpace(traits::to_char_type(c))) {
      c = buffer->snextc();
    }
    if (c == traits::eof()) {
      in.setstate(std::ios::eofbit | std::ios::failbit);
      return wordStatus::none;
    }
    do {
      word += traits::to_char_type(c);
      c = buffer->snextc();
    } while (c != traits::eof() && !isSpace(traits::to_char_type(c)));
    if (c == traits::eof()) in.setstate(std::ios::eofbit);
    return wordStatus::read;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    // The buffer's way of reporting a failed read.
  }
  in.setstate(std::ios::badbit);
  return wordStatus::failed;
}

descriptorInput::descriptorInput(int fd) : descriptor(fd) {}

descriptorInput::~descriptorInput() { sync(); }

descriptorInput::int_type descriptorInput::underflow() {
  if (gptr() != egptr()) return traits_type::to_int_type(*gptr());
  const ssize_t got = fileReader::refill(*this);
  if (got < 0) throw std::ios_base::failure("cannot read");
  if (got == 0) return traits_type::eof();
  return traits_type::to_int_type(*gptr());
}

int descriptorInput::sync() {
  const off_t ahead = egptr() - gptr();
  if (ahead == 0) return 0;
  if (::lseek(descriptor, -ahead, SEEK_CUR) < 0) {
    // A pipe or a terminal cannot take them back: they stay here.
    return errno == ESPIPE ? 0 : -1;
  }
  setg(eback(), egptr(), egptr());
  return 0;
}

void descriptorInput::hold(const char* bytes, std::size_t length) {
  if (length > capacity) {
    storage.reset(new char[length]);
    capacity = length;
  }
  char* const base = storage.get();
  std::memcpy(base, bytes, length);
  setg(base, base, base + length);
}
