// The floor of the PNG file's memory: libpng writing the same 1-bit pixels
// at the same compression, and nothing else. It reads a 1-bit greyscale
// PNG (the program's) into one buffer of packed rows, the least any writer
// holds, lets the reader go, and writes the rows again with every filter
// and zlib's level 9, as the program does, to the file named.
//
//   floor_png PICTURE.png OUT.png
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: floor_png PICTURE.png OUT.png\n");
    return 2;
  }
  FILE* in = fopen(argv[1], "rb");
  if (!in) return 1;
  png_structp r = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop ri = png_create_info_struct(r);
  if (setjmp(png_jmpbuf(r))) return 1;
  png_init_io(r, in);
  png_read_info(r, ri);
  const png_uint_32 width = png_get_image_width(r, ri), height = png_get_image_height(r, ri);
  if (png_get_bit_depth(r, ri) != 1 || png_get_color_type(r, ri) != PNG_COLOR_TYPE_GRAY) return 1;
  const size_t stride = (width + 7) / 8;
  png_bytep pixels = malloc(stride * height);
  png_bytepp rows = malloc(sizeof(png_bytep) * height);
  if (!pixels || !rows) return 1;
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + y * stride;
  png_read_image(r, rows);
  png_destroy_read_struct(&r, &ri, NULL);
  fclose(in);

  FILE* out = fopen(argv[2], "wb");
  if (!out) return 1;
  png_structp w = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop wi = png_create_info_struct(w);
  if (setjmp(png_jmpbuf(w))) return 1;
  png_init_io(w, out);
  png_set_IHDR(w, wi, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(w, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_set_compression_level(w, 9);
  png_write_info(w, wi);
  for (png_uint_32 y = 0; y < height; ++y) png_write_row(w, rows[y]);
  png_write_end(w, NULL);
  png_destroy_write_struct(&w, &wi);
  fclose(out);
  free(rows);
  free(pixels);
  return 0;
}
