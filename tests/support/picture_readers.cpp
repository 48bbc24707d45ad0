#include "tests/support/picture_readers.h"

#include <png.h>

#include <fstream>
#include <sstream>

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ReadPng(const std::string& path, Raster& r) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
  r.width = static_cast<int>(image.width);
  r.height = static_cast<int>(image.height);
  r.grey.clear();
  for (size_t i = 0; i < rgba.size(); i += 4) r.grey.push_back((rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3);
  return true;
}

bool ReadPgm(const std::string& path, Raster& r) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> r.width >> r.height >> maxValue;
  in.get();
  if (magic != "P5" || maxValue != 255 || !in) return false;
  std::vector<char> bytes(static_cast<size_t>(r.width) * static_cast<size_t>(r.height));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in) return false;
  r.grey.assign(bytes.begin(), bytes.end());
  for (int& g : r.grey) g &= 0xff;
  return true;
}
