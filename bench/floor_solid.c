/* The floor of reading a solid: a plain C program that reads a binary STL
 * in chunks, merges its corners into vertices through one hash table, keeps
 * its triangles as vertex numbers, and draws every triangle's sides,
 * projected on z = 0, into a 640 x 480 buffer of one bit a pixel.
 *
 *   floor_solid FILE
 *
 * prints the milliseconds from opening FILE to the last side drawn, its
 * VmHWM in KiB, the vertices and the triangles, on one line. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { Width = 640, Height = 480, Chunk = 1 << 16 };

static float* vertices; /* x, y, z of each */
static uint32_t vertexCount, vertexRoom;
static uint32_t* slots; /* vertex number + 1, 0 for none */
static uint32_t slotMask;
static unsigned char pixels[Width * Height / 8];

/* Hashes the coordinates' bit patterns, not their values, so equal corners must be bitwise equal.
   The high half is returned because the final multiply mixes it best. */
static uint32_t Hash(const float* p) {
  uint32_t b[3];
  memcpy(b, p, sizeof b);
  uint64_t h = (b[0] * 0x9E3779B97F4A7C15ull) ^ (b[1] * 0xC2B2AE3D27D4EB4Full) ^ (b[2] * 0x165667B19E3779F9ull);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return (uint32_t)(h >> 32);
}

/* Reinserts a vertex already known to be distinct, so it probes for an empty slot without
   comparing. It ends only because Merge keeps the table at most half full. */
static void Place(uint32_t v) {
  uint32_t i = Hash(vertices + 3 * v) & slotMask;
  while (slots[i]) i = (i + 1) & slotMask;
  slots[i] = v + 1;
}

static uint32_t Merge(float* p) {
  /* Turns -0 into +0. The two compare equal as floats but differ in bits, so the hash and memcmp
     would otherwise split one corner into two vertices. */
  for (int c = 0; c < 3; ++c)
    if (p[c] == 0) p[c] = 0;
  uint32_t i = Hash(p) & slotMask;
  for (; slots[i]; i = (i + 1) & slotMask)
    if (memcmp(vertices + 3 * (slots[i] - 1), p, 12) == 0) return slots[i] - 1;
  if (vertexCount == vertexRoom) {
    vertexRoom *= 2;
    vertices = realloc(vertices, (size_t)vertexRoom * 12);
    if (!vertices) exit(1);
  }
  memcpy(vertices + 3 * vertexCount, p, 12);
  slots[i] = vertexCount + 1;
  /* Doubles the table once it is over half full: with 2048 slots, the 1025th vertex makes 2050 >
     2048 and the mask goes from 2047 to 4095. Slot positions depend on the mask, so all vertices
     are placed again. */
  if (2 * ++vertexCount > slotMask + 1) {
    free(slots);
    slotMask = 2 * slotMask + 1;
    slots = calloc((size_t)slotMask + 1, sizeof *slots);
    if (!slots) exit(1);
    for (uint32_t v = 0; v < vertexCount; ++v) Place(v);
  }
  return vertexCount - 1;
}

static void Line(int x0, int y0, int x1, int y1) {
  int dx = abs(x1 - x0), dy = -abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, e = dx + dy;
  for (;;) {
    /* Width is a multiple of 8, so x0 & 7 alone picks the bit: (3, 1) gives 643 >> 3 = byte 80,
       bit 3. */
    pixels[(y0 * Width + x0) >> 3] |= (unsigned char)(1u << (x0 & 7));
    if (x0 == x1 && y0 == y1) return;
    /* Both tests use the error from before either step, which allows a diagonal move: from (0, 0)
       to (2, 1) it lights (0, 0), (1, 1), (2, 1). */
    int e2 = 2 * e;
    if (e2 >= dy) e += dy, x0 += sx;
    if (e2 <= dx) e += dx, y0 += sy;
  }
}

static long HighWater(void) {
  FILE* status = fopen("/proc/self/status", "r");
  char line[256];
  long kib = -1;
  while (status && fgets(line, sizeof line, status))
    if (sscanf(line, "VmHWM: %ld", &kib) == 1) break;
  if (status) fclose(status);
  return kib;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: floor_solid FILE\n");
    return 2;
  }
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  FILE* file = fopen(argv[1], "rb");
  if (!file) return 1;
  static unsigned char buffer[Chunk];
  unsigned char header[84];
  if (fread(header, 1, 84, file) != 84) return 1;
  /* The count is little-endian; the cast keeps a top byte of 128 or more from shifting into an
     int's sign bit. */
  const uint32_t count = header[80] | header[81] << 8 | header[82] << 16 | (uint32_t)header[83] << 24;
  uint32_t* triangles = malloc((size_t)count * 12 + 1);
  vertexRoom = 1024;
  vertices = malloc((size_t)vertexRoom * 12);
  slotMask = 2047;
  slots = calloc(2048, sizeof *slots);
  if (!triangles || !vertices || !slots) return 1;
  uint32_t done = 0;
  while (done < count) {
    /* Reads whole 50-byte records only, at most 1310 (65500 bytes) at a time, so no triangle
       straddles two reads. */
    size_t want = count - done < Chunk / 50 ? count - done : Chunk / 50;
    if (fread(buffer, 50, want, file) != want) return 1;
    for (size_t t = 0; t < want; ++t, ++done)
      for (int k = 0; k < 3; ++k) {
        float p[3];
        /* Skips the record's 12-byte normal; corner k = 2 starts at byte 36, and the last two
           bytes are ignored. */
        memcpy(p, buffer + 50 * t + 12 + 12 * k, 12);
        triangles[3 * done + k] = Merge(p);
      }
  }
  fclose(file);
  free(slots);
  float low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY};
  for (uint32_t v = 0; v < vertexCount; ++v)
    for (int c = 0; c < 2; ++c) {
      if (vertices[3 * v + c] < low[c]) low[c] = vertices[3 * v + c];
      if (vertices[3 * v + c] > high[c]) high[c] = vertices[3 * v + c];
    }
  /* The smaller ratio fits both axes: a 10 x 10 extent gives min(63.9, 47.9) = 47.9. */
  const float scale = fminf((Width - 1) / (high[0] - low[0]), (Height - 1) / (high[1] - low[1]));
  for (uint32_t t = 0; t < count; ++t)
    for (int k = 0; k < 3; ++k) {
      const float* a = vertices + 3 * triangles[3 * t + k];
      const float* b = vertices + 3 * triangles[3 * t + (k + 1) % 3];
      Line((int)((a[0] - low[0]) * scale), (int)((a[1] - low[1]) * scale), (int)((b[0] - low[0]) * scale),
           (int)((b[1] - low[1]) * scale));
    }
  clock_gettime(CLOCK_MONOTONIC, &end);
  long set = 0;
  /* Counts bytes with a lit pixel, not pixels, after the clock has stopped. */
  for (size_t i = 0; i < sizeof pixels; ++i) set += pixels[i] != 0;
  printf("%.1f %ld %u %u %ld\n", (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6, HighWater(),
         vertexCount, count, set);
  return 0;
}
