/* The least work that still looks at every byte of a tree text: reads the
 * file named on the command line whole, in one block, and counts its "("
 * bytes 16 at a time with SSE2, so that its time is that of the memory and
 * not of a loop over bytes. The benchmark reports tarvok's times as
 * multiples of this program's. Built by bench/common.sh as `cc -O2`; on a
 * machine without SSE2 it counts a byte at a time. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

/* The "(" bytes of text[0, size). */
static size_t countOpens(const char* text, size_t size) {
  size_t opens = 0;
  size_t i = 0;
#ifdef __SSE2__
  const __m128i open = _mm_set1_epi8('(');
  const __m128i zero = _mm_setzero_si128();
  while (size - i >= 16) {
    /* Each byte lane counts up to 255 matches before the lanes are summed
     * into two 64-bit halves, so a block holds at most 255 vectors. */
    size_t vectors = (size - i) / 16;
    if (vectors > 255) vectors = 255;
    __m128i lanes = zero;
    for (size_t v = 0; v < vectors; ++v, i += 16) {
      const __m128i bytes = _mm_loadu_si128((const __m128i*)(text + i));
      /* A match is 0xff, -1: subtracting it adds one. */
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, open));
    }
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    opens += (size_t)_mm_cvtsi128_si64(sums) +
             (size_t)_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
  }
#endif
  for (; i < size; ++i) opens += text[i] == '(';
  return opens;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: tarvok_floor FILE\n");
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    perror(argv[1]);
    return 1;
  }
  size_t size = (size_t)st.st_size;
  char* text = malloc(size + 1);
  size_t have = 0;
  ssize_t got;
  while (text != NULL && have < size &&
         (got = read(fd, text + have, size - have)) > 0) {
    have += (size_t)got;
  }
  close(fd);
  if (text == NULL || have != size) {
    fprintf(stderr, "tarvok_floor: cannot read %s\n", argv[1]);
    return 1;
  }
  printf("%zu\n", countOpens(text, size));
  free(text);
  return 0;
}
