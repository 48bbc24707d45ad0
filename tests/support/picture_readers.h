// Reading picture files back in the tests, with readers that share nothing
// with the program's writers.
#pragma once

#include <string>
#include <vector>

// A grey picture: 0 black to 255 white, row after row.
struct Raster {
  int width = 0, height = 0;
  std::vector<int> grey;
};

// The whole file; empty when it cannot be read.
std::string Read(const std::string& path);

// libpng's simplified reader, through 8-bit RGBA whatever the file holds.
bool ReadPng(const std::string& path, Raster& r);

// The binary PGM that pdftoppm writes: "P5", width, height, 255, bytes.
bool ReadPgm(const std::string& path, Raster& r);
