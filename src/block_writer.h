// Output gathered in blocks: the written forms of a tree (JSON, the report,
// the drawing, the graph) can run to millions of small pieces, and each
// piece costs a copy into a block here, not a stream operation.
#ifndef TARVOK_BLOCK_WRITER_H_
#define TARVOK_BLOCK_WRITER_H_

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>

// Collects what is written into a 64 KiB block and hands the stream one
// block at a time, and the rest on flush() or destruction. A failed write
// shows in the stream's state, as with the stream itself.
class blockWriter {
 public:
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

  void flush() {
    out_.write(block_, static_cast<std::streamsize>(used_));
    used_ = 0;
  }

 private:
  static constexpr std::size_t maxDigits = 21;  // a sign and 20 digits

  template <class Number>
  blockWriter& decimal(Number number) {
    if (sizeof block_ - used_ < maxDigits) flush();
    used_ = static_cast<std::size_t>(
        std::to_chars(block_ + used_, block_ + sizeof block_, number).ptr -
        block_);
    return *this;
  }

  std::ostream& out_;
  char block_[1 << 16];
  std::size_t used_ = 0;
};

#endif  // TARVOK_BLOCK_WRITER_H_
