// Where a run's tree text comes from: a file, read whole.
#ifndef TARVOK_INPUT_H_
#define TARVOK_INPUT_H_

#include <cstddef>
#include <memory>

// The data file's bytes. Held in a plain array, not a std::string, so that
// the buffer is not zeroed before the read overwrites it.
struct fileBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
};

// readTextFile()
//
// Reads the file at `path` (the data file, dataFileName, or one named on
// the command line) whole into `file`; false if it cannot be opened or a
// read fails, a directory included. Its newline bytes stay in: the notation skips them, so they
// join the lines with nothing between them, as long as the caller takes
// the dropped first byte from the first line that is not empty. Throws
// std::bad_alloc when the buffer cannot be had.
bool readTextFile(const char* path, fileBytes& file);

#endif  // TARVOK_INPUT_H_
