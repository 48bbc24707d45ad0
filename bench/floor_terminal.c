/* The floor of a terminal picture: a C program that writes the bytes of
 * FILE (what the program wrote to its terminal, picture and all) to
 * standard output after a line of input, then waits for the next line or
 * the end of input. bench/run.sh reads its VmHWM while it waits. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static void AwaitLine(void) {
  char c;
  while (read(0, &c, 1) == 1 && c != '\n' && c != '\r') {
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: floor_terminal FILE\n");
    return 2;
  }
  FILE* file = fopen(argv[1], "rb");
  if (!file) return 1;
  size_t size = 0, room = 1 << 16;
  char* bytes = malloc(room);
  size_t n;
  while (bytes && (n = fread(bytes + size, 1, room - size, file)) > 0) {
    size += n;
    if (size == room) bytes = realloc(bytes, room *= 2);
  }
  fclose(file);
  if (!bytes) return 1;
  AwaitLine();
  for (size_t done = 0; done < size;) {
    const ssize_t w = write(1, bytes + done, size - done);
    if (w <= 0) return 1;
    done += (size_t)w;
  }
  AwaitLine();
  free(bytes);
  return 0;
}
