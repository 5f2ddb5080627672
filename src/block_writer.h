// Output gathered in blocks: the written forms of a tree (JSON, the report,
// the drawing, the graph) can run to millions of small pieces, and each
// piece costs a copy into a block here, not a stream operation.
#ifndef TARVOK_BLOCK_WRITER_H_
#define TARVOK_BLOCK_WRITER_H_

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string_view>

// Collects what is written into a 64 KiB block and hands the stream one
// block at a time, and the rest on flush() or destruction. A failed write
// shows in the stream's state, as with the stream itself.
class blockWriter {
 public:
  static constexpr std::size_t blockSize = std::size_t{1} << 16;
  static constexpr std::size_t maxDigits = 21;  // a sign and 20 digits

  explicit blockWriter(std::ostream& out) : out_(out) {}
  blockWriter(const blockWriter&) = delete;
  blockWriter& operator=(const blockWriter&) = delete;
  ~blockWriter() { flush(); }

  blockWriter& operator<<(std::string_view text) {
    if (text.size() > sizeof block_ - used_) {
      flush();
      if (text.size() > sizeof block_) {
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
        return *this;
      }
    }
    text.copy(block_ + used_, text.size());
    used_ += text.size();
    return *this;
  }
  blockWriter& operator<<(char c) { return *this << std::string_view(&c, 1); }
  blockWriter& operator<<(std::int64_t number) { return decimal(number); }
  blockWriter& operator<<(int number) {
    return decimal(static_cast<std::int64_t>(number));
  }
  blockWriter& operator<<(std::uint64_t number) { return decimal(number); }

  // Room for `size` bytes at the end of the block, to be filled through
  // the pointer returned and handed back with commit(end), `end` just past
  // the last byte written; the faster way for short pieces of known bound.
  // REQUIRES: `size` is at most blockSize.
  char* reserve(std::size_t size) {
    if (sizeof block_ - used_ < size) flush();
    return block_ + used_;
  }
  void commit(char* end) { used_ = static_cast<std::size_t>(end - block_); }

  void flush() {
    out_.write(block_, static_cast<std::streamsize>(used_));
    used_ = 0;
  }

 private:

  template <class Number>
  blockWriter& decimal(Number number) {
    if (sizeof block_ - used_ < maxDigits) flush();
    used_ = static_cast<std::size_t>(
        std::to_chars(block_ + used_, block_ + sizeof block_, number).ptr -
        block_);
    return *this;
  }

  std::ostream& out_;
  char block_[blockSize];
  std::size_t used_ = 0;
};

// For filling the room blockWriter::reserve gives: each copies its piece
// to `at` and returns the end of what it wrote.
inline char* putText(char* at, std::string_view piece) {
  std::memcpy(at, piece.data(), piece.size());
  return at + piece.size();
}
template <std::size_t size>
char* putText(char* at, const char (&piece)[size]) {
  std::memcpy(at, piece, size - 1);  // a literal's size is known here
  return at + size - 1;
}
template <class Number>
char* putDecimal(char* at, Number number) {
  return std::to_chars(at, at + blockWriter::maxDigits, number).ptr;
}

#endif  // TARVOK_BLOCK_WRITER_H_
