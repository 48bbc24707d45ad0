// The PNG picture through libpng, which is looked up at run time: the
// window and the terminal never load it, nor its zlib.
//
// libpng reports a failure by calling our error function, which must not
// return; it jumps back to the setjmp in WriteImage. Between the two lie
// only libpng's own frames and our callbacks, none of which holds an object
// with a destructor at that point.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/display/library.h"
#include "platform/drivers/file/encode.h"

namespace {

struct PngCalls {
  decltype(&png_create_write_struct) createWriteStruct = nullptr;
  decltype(&png_create_info_struct) createInfoStruct = nullptr;
  decltype(&png_destroy_write_struct) destroyWriteStruct = nullptr;
  decltype(&png_set_write_fn) setWriteFn = nullptr;
  decltype(&png_set_IHDR) setIHDR = nullptr;
  decltype(&png_set_compression_level) setCompressionLevel = nullptr;
  decltype(&png_set_filter) setFilter = nullptr;
  decltype(&png_set_tRNS) setTRNS = nullptr;
  decltype(&png_write_info) writeInfo = nullptr;
  decltype(&png_write_row) writeRow = nullptr;
  decltype(&png_write_end) writeEnd = nullptr;
  decltype(&png_get_io_ptr) getIoPtr = nullptr;
  decltype(&png_get_error_ptr) getErrorPtr = nullptr;
  decltype(&png_error) error = nullptr;
};

const PngCalls* png = nullptr;  // once loaded

// The library that the header we were built with belongs to.
std::string LibraryName() {
  return "libpng" + std::to_string(PNG_LIBPNG_VER_DLLNUM) + ".so." + std::to_string(PNG_LIBPNG_VER_SONUM);
}

bool FindAll(void* library, PngCalls& found, std::string& missing) {
  bool ok = true;
  ok = FindCall(library, "png_create_write_struct", found.createWriteStruct, missing) && ok;
  ok = FindCall(library, "png_create_info_struct", found.createInfoStruct, missing) && ok;
  ok = FindCall(library, "png_destroy_write_struct", found.destroyWriteStruct, missing) && ok;
  ok = FindCall(library, "png_set_write_fn", found.setWriteFn, missing) && ok;
  ok = FindCall(library, "png_set_IHDR", found.setIHDR, missing) && ok;
  ok = FindCall(library, "png_set_compression_level", found.setCompressionLevel, missing) && ok;
  ok = FindCall(library, "png_set_filter", found.setFilter, missing) && ok;
  ok = FindCall(library, "png_set_tRNS", found.setTRNS, missing) && ok;
  ok = FindCall(library, "png_write_info", found.writeInfo, missing) && ok;
  ok = FindCall(library, "png_write_row", found.writeRow, missing) && ok;
  ok = FindCall(library, "png_write_end", found.writeEnd, missing) && ok;
  ok = FindCall(library, "png_get_io_ptr", found.getIoPtr, missing) && ok;
  ok = FindCall(library, "png_get_error_ptr", found.getErrorPtr, missing) && ok;
  ok = FindCall(library, "png_error", found.error, missing) && ok;
  return ok;
}

struct Encoding {
  std::jmp_buf jump;
  std::string* bytes;
  bool outOfMemory;
  char message[128];  // libpng's own words for its failure
};

void OnError(png_structp s, png_const_charp message) {
  Encoding* e = static_cast<Encoding*>(png->getErrorPtr(s));
  std::strncpy(e->message, message ? message : "", sizeof e->message - 1);
  std::longjmp(e->jump, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp s, png_bytep data, size_t size) {
  Encoding* e = static_cast<Encoding*>(png->getIoPtr(s));
  try {
    e->bytes->append(reinterpret_cast<const char*>(data), size);
  } catch (const std::bad_alloc&) {
    e->outOfMemory = true;
  }
  if (e->outOfMemory) png->error(s, "out of memory");
}

void OnFlush(png_structp) {}

// Row y of the picture as the PNG's row: the framebuffer's own bits where
// they are that already, else packed into `row` (inverted, zoomed: each
// pixel `zoom` bits). The bits past the picture's right edge stay 0.
png_const_bytep PngRow(const Framebuffer& fb, int y, const ScreenRequest& request, png_bytep row) {
  const int zoom = request.zoom;
  const size_t bytes = (static_cast<size_t>(fb.width) * static_cast<size_t>(zoom) + 7) / 8;
  if (fb.form == Framebuffer::Form::Bits && zoom == 1) {
    const png_const_bytep own = fb.pixels.data() + static_cast<size_t>(y) * fb.RowBytes();
    if (!request.invert) return own;
    for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<png_byte>(~own[i]);
    if (fb.width % 8) row[bytes - 1] = static_cast<png_byte>(row[bytes - 1] & (0xff00 >> (fb.width % 8)));
    return row;
  }
  std::memset(row, 0, bytes);
  const uint8_t on = request.invert ? 0 : 1;
  const auto side = static_cast<size_t>(zoom);
  for (int x = 0; x < fb.width; ++x) {
    if (fb.At(x, y) != on) continue;
    for (size_t b = static_cast<size_t>(x) * side; b < static_cast<size_t>(x + 1) * side; ++b)
      row[b >> 3] = static_cast<png_byte>(row[b >> 3] | (0x80 >> (b & 7)));
  }
  return row;
}

// `row` has room for one row of the zoomed picture. False when libpng
// failed.
bool WriteImage(png_structp s, png_infop info, const Framebuffer& fb, const ScreenRequest& request, png_bytep row,
                Encoding& e) {
  if (setjmp(e.jump)) return false;
  const int zoom = request.zoom;
  const auto width = static_cast<png_uint_32>(fb.width * zoom), height = static_cast<png_uint_32>(fb.height * zoom);
  png->setWriteFn(s, &e, OnWrite, OnFlush);
  png->setIHDR(s, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
              PNG_FILTER_TYPE_DEFAULT);
  // The ground's grey, 1 when inverted, fully transparent; the lines stay
  // opaque.
  png_color_16 ground{};
  ground.gray = request.invert ? 1 : 0;
  if (request.transparent) png->setTRNS(s, info, nullptr, 0, &ground);
  // One fixed rule, so that a picture gives the same bytes on every run:
  // every filter, chosen row by row by libpng's own heuristic (for a bit
  // depth below 8 it would take none), and zlib's strongest level.
  png->setFilter(s, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png->setCompressionLevel(s, 9);
  png->writeInfo(s, info);
  for (int y = 0; y < fb.height; ++y) {
    const png_const_bytep out = PngRow(fb, y, request, row);
    for (int k = 0; k < zoom; ++k) png->writeRow(s, out);
  }
  png->writeEnd(s, nullptr);
  return true;
}

}  // namespace

bool PngAvailable(std::string& why) {
  static const std::string file = LibraryName();
  png = LoadLibraryOnce<PngCalls>(file.c_str(), "the PNG library", FindAll, why);
  return png != nullptr;
}

bool EncodePng(const Framebuffer& pixels, const ScreenRequest& request, std::string& bytes, std::string& why) {
  if (!PngAvailable(why)) return false;
  bytes.clear();
  std::vector<png_byte> row((static_cast<size_t>(pixels.width) * static_cast<size_t>(request.zoom) + 7) / 8);
  Encoding e{};
  e.bytes = &bytes;
  png_structp s = png->createWriteStruct(PNG_LIBPNG_VER_STRING, &e, OnError, OnWarning);
  png_infop info = s ? png->createInfoStruct(s) : nullptr;
  const bool done = info && WriteImage(s, info, pixels, request, row.data(), e);
  if (s) png->destroyWriteStruct(&s, info ? &info : nullptr);
  if (!done) {
    why = e.message[0] && !e.outOfMemory ? "libpng: " + std::string(e.message) : "out of memory";
    bytes.clear();
  }
  return done;
}
