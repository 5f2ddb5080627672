/* The least work that still looks at every byte of a tree text: reads the
 * file named on the command line whole, in one block, and counts its "("
 * bytes in a plain loop. The benchmark reports tarvok's times as multiples
 * of this program's. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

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
  size_t opens = 0;
  for (size_t i = 0; i < size; ++i) opens += text[i] == '(';
  printf("%zu\n", opens);
  free(text);
  return 0;
}
