#pragma once
// JPEG files made in memory by libjpeg's own encoder, for the decoder tests.
#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/support/ImageFixtures.h"

namespace fixtures {

struct ScanSpec {
  std::vector<int> components;  // indices into the frame's components
  int ss, se, ah, al;
};

struct EncodeOptions {
  bool arithmetic = false;
  bool progressive = false;
  unsigned restartRows = 0;
  std::vector<ScanSpec> script;  // for coefficients written directly; empty: libjpeg's own
};

// libjpeg's compressor with its defaults for a picture of this size, writing into memory; set
// more on `c` before starting it, and Finish hands over the file.
class JpegMemoryEncoder {
 public:
  JpegMemoryEncoder(unsigned width, unsigned height, int components, J_COLOR_SPACE colourSpace) {
    c.err = jpeg_std_error(&m_error);
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &m_out, &m_size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = components;
    c.in_color_space = colourSpace;
    jpeg_set_defaults(&c);
  }
  JpegMemoryEncoder(const JpegMemoryEncoder&) = delete;
  JpegMemoryEncoder& operator=(const JpegMemoryEncoder&) = delete;
  ~JpegMemoryEncoder() {
    jpeg_destroy_compress(&c);
    std::free(m_out);
  }
  Bytes Finish() {
    jpeg_finish_compress(&c);
    return Bytes(m_out, m_out + m_size);
  }

  jpeg_compress_struct c{};

 private:
  jpeg_error_mgr m_error{};
  unsigned char* m_out = nullptr;
  unsigned long m_size = 0;
};

// A picture of pixels through libjpeg's encoder: a grey or colour gradient with a little
// texture, sequential or by libjpeg's progressive script, Huffman or arithmetic coded.
inline Bytes EncodePixels(unsigned width, unsigned height, int components, const EncodeOptions& options) {
  JpegMemoryEncoder encoder(width, height, components, components == 1 ? JCS_GRAYSCALE : JCS_RGB);
  jpeg_compress_struct& c = encoder.c;
  c.arith_code = options.arithmetic;
  c.restart_in_rows = static_cast<int>(options.restartRows);
  if (options.progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * components);
  while (c.next_scanline < height) {
    const unsigned y = c.next_scanline;
    for (unsigned x = 0; x < width; ++x)
      for (int k = 0; k < components; ++k)
        row[x * components + k] = static_cast<uint8_t>((x * (k + 1) + y * 2 + ((x ^ y) & 8) * 3) & 0xFF);
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&c, &pointer, 1);
  }
  return encoder.Finish();
}

}  // namespace fixtures
