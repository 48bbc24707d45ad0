// Reading a solid from a file, for its time and peak memory against the
// floor (floor_solid.c).
//
//   solid_read generate FILE COLUMNS ROWS
//     writes a binary STL height field of 2 x COLUMNS x ROWS triangles: a
//     grid of unit squares, each split in two, over heights that no two
//     neighbouring triangles share a plane with (they differ by far more
//     than 0.5 degrees), so that most edges would be drawn;
//   solid_read read FILE
//     reads it with ReadSolid through a StdioSource and prints the
//     milliseconds from opening FILE to the solid, its VmHWM in KiB, the
//     vertices and the faces, on one line.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "solids/solids.h"

namespace {

long HighWater() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  long kib = -1;
  while (status && std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmHWM: %ld", &kib) == 1) break;
  if (status) std::fclose(status);
  return kib;
}

// A height from 0 to 20 that looks random, the same on every machine.
float Height(uint32_t i, uint32_t j) {
  uint32_t h = i * 0x9E3779B1u ^ (j + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0xC2B2AE3Du;
  h ^= h >> 13;
  return static_cast<float>(h % 20001) / 1000.0f;
}

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutCorner(std::string& out, uint32_t i, uint32_t j) {
  const float xyz[3] = {static_cast<float>(i), static_cast<float>(j), Height(i, j)};
  for (float c : xyz) {
    uint32_t bits;
    std::memcpy(&bits, &c, sizeof bits);
    Put32(out, bits);
  }
}

int Generate(const char* path, uint32_t columns, uint32_t rows) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return 1;
  std::string bytes = "binary STL height field";
  bytes.resize(80, ' ');
  Put32(bytes, 2 * columns * rows);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  for (uint32_t j = 0; j < rows; ++j) {
    bytes.clear();
    for (uint32_t i = 0; i < columns; ++i) {
      const uint32_t corners[2][3][2] = {{{i, j}, {i + 1, j}, {i + 1, j + 1}}, {{i, j}, {i + 1, j + 1}, {i, j + 1}}};
      for (const auto& triangle : corners) {
        for (int k = 0; k < 3; ++k) Put32(bytes, 0);
        for (const auto& c : triangle) PutCorner(bytes, c[0], c[1]);
        bytes += std::string(2, '\0');
      }
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) return 1;
  }
  return std::fclose(file) == 0 ? 0 : 1;
}

int Read(const char* path) {
  const auto start = std::chrono::steady_clock::now();
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return 1;
  StdioSource source(file);
  Polyhedron solid;
  SolidFault fault;
  const bool read = ReadSolid(SolidFormat::Stl, source, {}, solid, fault);
  std::fclose(file);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!read) {
    std::fprintf(stderr, "solid_read: %s\n", FaultLine(path, fault).c_str());
    return 1;
  }
  std::printf("%.1f %ld %zu %zu\n", ms, HighWater(), solid.vertices.size(), solid.FaceCount());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "generate")
    return Generate(argv[2], static_cast<uint32_t>(std::atol(argv[3])), static_cast<uint32_t>(std::atol(argv[4])));
  if (argc == 3 && std::string(argv[1]) == "read") return Read(argv[2]);
  std::fprintf(stderr, "usage: solid_read generate FILE COLUMNS ROWS | solid_read read FILE\n");
  return 2;
}
