// Where a run's tree text comes from: a file read whole, all of standard
// input, or one word typed at the prompt. A regular file is mapped rather
// than copied, so that a huge file costs address space, not memory; a pipe
// is read.
#ifndef TARVOK_RUN_INPUT_SOURCES_H_
#define TARVOK_RUN_INPUT_SOURCES_H_

#include <cstddef>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

// Closes a descriptor, if it is one (not negative), on every way out of
// its scope, std::bad_alloc included.
struct descriptorCloser {
  int fd;
  ~descriptorCloser();
};

// The bytes of a text read whole: a read-only mapping of a regular file, or
// a buffer on the heap for anything else. Movable, not copyable; frees the
// mapping or the buffer when it ends.
//
// While a file is mapped, a read of a page that the file no longer has (it
// was cut short while being read) ends the process at once: the message
// "tarvok: NAME shrank while it was being read" on standard error and exit
// status 1, from a SIGBUS handler installed by the first mapping. At most
// one file is mapped at a time; while one is, a second is read instead.
class fileBytes {
 public:
  fileBytes() = default;
  fileBytes(fileBytes&& other) noexcept;
  fileBytes& operator=(fileBytes&& other) noexcept;
  fileBytes(const fileBytes&) = delete;
  fileBytes& operator=(const fileBytes&) = delete;
  ~fileBytes();

  // The text; empty for an empty file. Valid while this object holds it.
  std::string_view text() const { return {start, size}; }

  // How many bytes of the file come before text()[0] and were left out: a
  // stretch of zero bytes at its start that the file system keeps as a hole
  // (see readTextFile). 0 for any other text.
  std::size_t leftOut() const { return skipped; }

 private:
  friend class fileReader;
  void release() noexcept;

  void* mapping = nullptr;  // from mmap, or nullptr
  std::size_t mappingLength = 0;
  char* buffer = nullptr;  // from malloc, or nullptr
  const char* start = nullptr;
  std::size_t size = 0;
  std::size_t skipped = 0;
};

// readTextFile()
//
// Reads the file at `path` (the data file, or one named on the command
// line) whole into `file`; false if it cannot be opened or a read fails, a
// directory included, with errno saying why (ENOENT, EACCES, EISDIR...). A regular file is mapped read-only, so it costs no
// memory of its own; a FIFO or a device is read into a buffer that grows as
// it fills. Its newline bytes stay in: the notation skips them, so they join
// the lines with nothing between them, as long as the caller takes the
// dropped first byte from the first line that is not empty.
//
// A file that begins with a hole (as a sparse file does) is mapped from the
// hole's last byte: the notation skips zero bytes and the first byte is
// dropped unexamined, so the text reads as the whole file would, but the
// hole is never touched. leftOut() counts the bytes left out.
//
// Throws std::bad_alloc when the buffer or the mapping is refused, as under
// an address-space limit.
bool readTextFile(const char* path, fileBytes& file);

// readWholeInput()
//
// Reads everything left in `in` into `file`, as readTextFile does a file;
// false on a read error. When `in` reads through a descriptorInput whose
// descriptor is a regular file, the file is mapped from the current offset
// on, and the offset is left at its end; otherwise the stream is read to its
// end. Throws std::bad_alloc as readTextFile does.
bool readWholeInput(std::istream& in, fileBytes& file);

// What readWord found.
enum class wordStatus {
  read,    // a word, ended by white space or the end of the input
  none,    // the input ended before a word began
  failed,  // a read failed; `word` holds what was read before it
};

// readWord()
//
// Skips white space (blank, tab, newline, vertical tab, form feed, carriage
// return) in `in`, then reads the bytes up to the next white space or the end
// of the input into `word`, with no limit on its length. The white-space
// byte that ends the word stays unread, as does all that follows: when `in`
// reads through a descriptorInput, its descriptor's offset is put back just
// after the word if the descriptor can seek, and otherwise the bytes read
// past the word stay in the descriptorInput's buffer. Reads a descriptor in
// large blocks. Sets eofbit when the input ended, failbit too when it ended
// before a word, badbit when a read failed.
//
// Throws std::bad_alloc when the word does not fit in memory; no other
// exception leaves it (one from the stream's buffer counts as a failed read).
wordStatus readWord(std::istream& in, std::string& word);

// restOfLine()
//
// The bytes that come next in `in`, up to its next newline (left out) and
// at most `limit` of them, without taking any: the next reader of `in`
// still finds them. After readWord, that is what followed the word on its
// line. Through a descriptorInput, looks in its buffer, or, when that is
// empty, reads the descriptor at its offset where it can seek, leaving the
// offset as it is; through another stream buffer, reads ahead and seeks
// back. Never waits for input that has not come: where it could only read
// on, it finds nothing. Empty, too, when `in` is not good or a read fails.
std::string restOfLine(std::istream& in, std::size_t limit);

// A stream buffer that reads a file descriptor, such as standard input, in
// blocks of 64 KiB; readWord and readWholeInput recognise it and go to the
// descriptor directly. A read error makes a stream over it bad (underflow
// throws std::ios_base::failure, which the stream catches). Does not close
// the descriptor.
class descriptorInput : public std::streambuf {
 public:
  explicit descriptorInput(int fd);
  // Gives the bytes read but not taken back to the descriptor, as sync().
  ~descriptorInput() override;

  int fd() const { return descriptor; }

 protected:
  int_type underflow() override;
  // Where the descriptor can seek, moves its offset back over the bytes
  // read ahead but not taken, and drops them from the buffer, so that the
  // next reader of the descriptor starts at the first byte not taken.
  // Returns 0, or -1 when the seek fails.
  int sync() override;

 private:
  friend class fileReader;
  // Makes a copy of `length` bytes at `bytes` the buffer's contents.
  void hold(const char* bytes, std::size_t length);

  int descriptor;
  std::unique_ptr<char[]> storage;
  std::size_t capacity = 0;
};

#endif  // TARVOK_RUN_INPUT_SOURCES_H_
