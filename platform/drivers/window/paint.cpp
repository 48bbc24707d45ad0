#include "platform/drivers/window/paint.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The picture's rectangle in a surface of w x h pixels: the largest integer
// scale that fits, centred; a surface too small for even one pixel a pixel
// gets the picture shrunk to fit, its aspect kept.
SDL_Rect PlacePicture(int w, int h, int pictureW, int pictureH) {
  const int scale = std::min(w / pictureW, h / pictureH);
  int pw, ph;
  if (scale >= 1) {
    pw = pictureW * scale;
    ph = pictureH * scale;
  } else if (static_cast<long>(w) * pictureH <= static_cast<long>(h) * pictureW) {
    pw = w;
    ph = static_cast<int>(static_cast<long>(w) * pictureH / pictureW);
  } else {
    ph = h;
    pw = static_cast<int>(static_cast<long>(h) * pictureW / pictureH);
  }
  pw = std::max(pw, 1);
  ph = std::max(ph, 1);
  return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

// The source pixels [begin, end) that each of `screen` pixels covers, for a
// picture `source` pixels long. When enlarging, each range is one pixel;
// when shrinking, the ranges share the source out, so that a thin line
// still lights the screen pixel it passes through.
struct Ranges {
  std::vector<int> begin, end;
};

Ranges SourceRanges(int screen, int source) {
  Ranges r;
  r.begin.resize(static_cast<size_t>(screen));
  r.end.resize(static_cast<size_t>(screen));
  for (int d = 0; d < screen; ++d) {
    const int b = static_cast<int>(static_cast<long>(d) * source / screen);
    const int e = static_cast<int>(static_cast<long>(d + 1) * source / screen);
    r.begin[static_cast<size_t>(d)] = b;
    r.end[static_cast<size_t>(d)] = std::max(e, b + 1);
  }
  return r;
}

void PutPixel(uint8_t* row, int x, int bytesPerPixel, Uint32 value) {
  uint8_t* p = row + static_cast<size_t>(x) * static_cast<size_t>(bytesPerPixel);
  switch (bytesPerPixel) {
    case 1: *p = static_cast<uint8_t>(value); break;
    case 2: {
      const Uint16 v = static_cast<Uint16>(value);
      std::memcpy(p, &v, 2);
      break;
    }
    case 3:
      if (SDL_BYTEORDER == SDL_BIG_ENDIAN) {
        p[0] = static_cast<uint8_t>(value >> 16);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value);
      } else {
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
      }
      break;
    default: std::memcpy(p, &value, 4); break;
  }
}

// Four bytes a pixel, what nearly every screen has, is one copy of the row.
void PutRow(uint8_t* row, const std::vector<Uint32>& values, int bytesPerPixel) {
  if (bytesPerPixel == 4) {
    std::memcpy(row, values.data(), values.size() * sizeof(Uint32));
    return;
  }
  for (size_t x = 0; x < values.size(); ++x) PutPixel(row, static_cast<int>(x), bytesPerPixel, values[x]);
}

}  // namespace

void Paint(SDL_Surface* surface, const Framebuffer& fb) {
  if (fb.width <= 0 || fb.height <= 0) return;
  const SDL_Rect place = PlacePicture(surface->w, surface->h, fb.width, fb.height);
  const Ranges cols = SourceRanges(place.w, fb.width);
  const Ranges rows = SourceRanges(place.h, fb.height);
  const Uint32 white = SDL_MapRGB(surface->format, 255, 255, 255);
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  const int bpp = surface->format->BytesPerPixel;
  const size_t rowBytes = static_cast<size_t>(surface->w) * static_cast<size_t>(bpp);

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  std::vector<uint8_t> lit(static_cast<size_t>(fb.width));
  std::vector<Uint32> values(static_cast<size_t>(surface->w));
  for (int y = 0; y < surface->h; ++y) {
    uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch);
    const int py = y - place.y;
    if (py < 0 || py >= place.h) {
      std::fill(values.begin(), values.end(), black);
      PutRow(row, values, bpp);
      continue;
    }
    const size_t ry = static_cast<size_t>(py);
    // Enlarged rows repeat the one above them.
    if (py > 0 && rows.begin[ry] == rows.begin[ry - 1]) {
      std::memcpy(row, row - surface->pitch, rowBytes);
      continue;
    }
    std::fill(lit.begin(), lit.end(), 0);
    for (int r = rows.begin[ry]; r < rows.end[ry]; ++r)
      for (int c = 0; c < fb.width; ++c) lit[static_cast<size_t>(c)] |= fb.At(c, r);
    for (int x = 0; x < surface->w; ++x) {
      const int px = x - place.x;
      bool on = false;
      if (px >= 0 && px < place.w)
        for (int c = cols.begin[static_cast<size_t>(px)]; c < cols.end[static_cast<size_t>(px)] && !on; ++c)
          on = lit[static_cast<size_t>(c)] != 0;
      values[static_cast<size_t>(x)] = on ? white : black;
    }
    PutRow(row, values, bpp);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

