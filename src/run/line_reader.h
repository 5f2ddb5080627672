// The source of --lines: an input read line by line, each line that holds
// more than white space one tree, handed to the pipeline in blocks as the
// lines come. Internal to the run layer (batch.cpp).
#ifndef TARVOK_RUN_LINE_READER_H_
#define TARVOK_RUN_LINE_READER_H_

#include <cstddef>
#include <istream>
#include <streambuf>

#include "run/batch_records.h"
#include "run/block_pipeline.h"
#include "run/input_sources.h"

// Where --lines reads an input from: a descriptor, or a stream buffer that
// reads none (a string stream in a test).
class byteSource {
 public:
  static byteSource ofDescriptor(int fd) {
    byteSource s;
    s.fd_ = fd;
    return s;
  }
  // A descriptorInput's buffer is emptied first, then its descriptor read.
  static byteSource ofStream(std::istream& in) {
    byteSource s;
    s.buffer_ = in.rdbuf();
    if (const auto* d = dynamic_cast<const descriptorInput*>(s.buffer_)) {
      s.fd_ = d->fd();
    }
    return s;
  }

  // Whether bytes can be read at once, without waiting.
  bool waiting();

  // Reads up to `room` bytes into `to`, waiting for the first; 0 at the
  // end of the input, -1 after a read error with errno set.
  long read(char* to, std::size_t room);

 private:
  int fd_ = -1;
  std::streambuf* buffer_ = nullptr;
};

// readLines()
//
// Reads `source` to its end, line by line, each line that holds more than
// white space (blank, tab, CR, VT, FF) a tree of the input `name`, its
// "\n" or "\r\n" left out, numbered from 1 among all the lines; hands the
// lines to `batch` in blocks of about blockText bytes, each split into its
// trees by the thread that evaluates it (splitLines), and whenever no more input is waiting, drains `batch`, so that a batch at
// the end of a slow pipe answers each line as it comes. A line longer than
// the buffer gets a buffer twice as large. Stops early once `batch` has
// stopped. Returns 0, or errno after a read error, the lines before it
// handed on.
int readLines(byteSource& source, const inputName& name, blockPipeline& batch);

#endif  // TARVOK_RUN_LINE_READER_H_
