// Where a file's data starts at or after an offset, skipping a hole: the
// one use of SEEK_DATA, which not every system has (the WebAssembly
// build's file system does not). Without it, the data starts where asked.
#ifndef TARVOK_RUN_SEEK_DATA_H_
#define TARVOK_RUN_SEEK_DATA_H_

#include <sys/types.h>
#include <unistd.h>

// seekData()
//
// lseek(fd, from, SEEK_DATA): the offset of the first byte of data at or
// after `from`, and the descriptor's offset moved there; -1 with errno set
// on failure (ENXIO: none after `from`). Where the system knows no holes,
// `from` itself, the descriptor's offset left as it was.
inline off_t seekData(int fd, off_t from) {
#ifdef SEEK_DATA
  return ::lseek(fd, from, SEEK_DATA);
#else
  (void)fd;
  return from;
#endif
}

#endif  // TARVOK_RUN_SEEK_DATA_H_
