// The source of --lines: byteSource and readLines, declared in
// line_reader.h.
#include "run/line_reader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "run/input_sources.h"

namespace {

// The first buffer that --lines reads an input into; a line longer than a
// buffer gets one twice as large.
constexpr std::size_t firstChunk = std::size_t{1} << 20;

}  // namespace

bool byteSource::waiting() {
  if (buffer_ != nullptr && buffer_->in_avail() > 0) return true;
  if (fd_ < 0) return true;  // a stream buffer never makes one wait
  pollfd p{fd_, POLLIN, 0};
  int got;
  do {
    got = ::poll(&p, 1, 0);
  } while (got < 0 && errno == EINTR);
  return got != 0;
}

long byteSource::read(char* to, std::size_t room) {
  if (buffer_ != nullptr) {
    const std::streamsize held = buffer_->in_avail();
    if (held > 0 || fd_ < 0) {
      const std::streamsize wanted = std::min<std::streamsize>(
          held > 0 ? held : static_cast<std::streamsize>(room),
          static_cast<std::streamsize>(room));
      try {
        return static_cast<long>(buffer_->sgetn(to, wanted));
      } catch (...) {
        errno = EIO;
        return -1;
      }
    }
  }
  for (;;) {
    const ssize_t got = ::read(fd_, to, room);
    if (got < 0 && errno == EINTR) continue;
    return static_cast<long>(got);
  }
}

int readLines(byteSource& source, const inputName& name,
              blockPipeline& batch) {
  std::size_t capacity = firstChunk;
  // What the batch allocates here may be refused for the blocks in flight:
  // the pipeline then gives them back first.
  auto buffer = [&batch](std::size_t bytes) {
    return batch.evenShortOfMemory([bytes] {
      return std::shared_ptr<char>(new char[bytes],
                                   std::default_delete<char[]>());
    });
  };
  std::shared_ptr<char> chunk = buffer(capacity);
  std::size_t filled = 0;     // bytes read into chunk
  std::size_t lineStart = 0;  // where the line being read begins
  std::size_t lineNumber = 0;  // of the last line handed on

  // Hands on the lines of chunk[from, to), each ended by "\n" but perhaps
  // the last, in blocks cut at the first line end past blockText bytes.
  auto addLines = [&](std::size_t from, std::size_t to) {
    const char* const base = chunk.get();
    while (from < to && !batch.stopped()) {
      std::size_t cut = to;
      if (to - from > blockText) {
        if (const void* end = std::memchr(base + from + blockText, '\n',
                                          to - from - blockText)) {
          cut = static_cast<std::size_t>(static_cast<const char*>(end) -
                                         base) + 1;
        }
      }
      const std::string_view lines(base + from, cut - from);
      std::shared_ptr<block> b =
          batch.evenShortOfMemory([] { return std::make_shared<block>(); });
      b->name = &name;
      b->keep = chunk;
      b->lines = lines;
      b->firstLine = lineNumber + 1;
      lineNumber += countLineEnds(lines) + (lines.back() != '\n');
      batch.add(std::move(b));
      from = cut;
    }
  };

  for (;;) {
    if (filled == capacity) {
      // A new buffer, the line begun carried over: twice as large when
      // that line fills the whole of this one.
      if (lineStart == 0) capacity *= 2;
      std::shared_ptr<char> next = buffer(capacity);
      std::memcpy(next.get(), chunk.get() + lineStart, filled - lineStart);
      filled -= lineStart;
      lineStart = 0;
      chunk = std::move(next);
    }
    if (!source.waiting()) {
      // Nothing more to read yet: whoever writes the input may wait for
      // the answers to what it wrote.
      batch.drain();
      if (batch.stopped()) return 0;
    }
    const long got = source.read(chunk.get() + filled, capacity - filled);
    if (got < 0) return errno;
    if (got == 0) {
      addLines(lineStart, filled);
      return 0;
    }
    const std::size_t before = filled;
    filled += static_cast<std::size_t>(got);
    // The lines ended in what was read go on whole.
    if (const void* end = ::memrchr(chunk.get() + before, '\n',
                                    filled - before)) {
      const std::size_t last = static_cast<std::size_t>(
          static_cast<const char*>(end) - chunk.get());
      addLines(lineStart, last + 1);
      lineStart = last + 1;
    }
    if (batch.stopped()) return 0;
  }
}
