// PNG decoder plug-in over libpng. It returns a BITMAPINFO block and a bottom-up pixel block
// made with malloc (24-bit blue, green, red, or 32-bit with straight alpha when the file has
// any transparency); libpng errors jump back here and fail the load, never ending the process.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <png.h>
#include <zlib.h>

#include "plugins/ReadFile.h"
#include "image/DecoderContract.h"

namespace {

// Sides libpng itself accepts (its own default). A sound header past the texture budget is
// refused as too large before libpng reads it (IhdrPassesBudget), so libpng's own refusal of a
// larger side, the same as for a damaged header, is never the reason given.
constexpr png_uint_32 kLibpngSideLimit = 1000000;
// What libpng may buffer for one chunk. The chunks the decoder keeps (palette, transparency)
// are under a kilobyte and every other ancillary chunk is skipped unbuffered, so this only
// caps what a libpng built otherwise would buffer, far below any picture's own size, while a
// file with large metadata (profiles, XMP text) still loads where the cap is enforced.
constexpr png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;
// Text, private and palette-suggestion chunks libpng would keep; none is, as they are skipped.
constexpr png_uint_32 kMaxCachedChunks = 16;
// Deflate gives at most 1032 bytes for one stored byte (a 258-byte match in two bits).
constexpr uint64_t kMaxInflateRatio = 1032;

struct MemoryInput {
  const unsigned char* data;
  size_t size;
  size_t pos;
};

// Everything that must survive a jump back to setjmp lives here.
struct DecodeState {
  png_structp png;
  png_infop info;
  MemoryInput input;
  unsigned char* header;
  unsigned char* bits;
  png_bytep* rows;
  png_uint_32 height;
  bool readingRows;  // set once the rows are being read
  bool rowsDone;     // every row is in, and reading stopped there (see ReadBytes)
};

uint32_t LoadBe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Whether the chunk whose data holds file offset `pos` is there whole with a matching CRC, the
// chunks being walked from the signature on as libpng read them.
bool ChunkAtIsWhole(const MemoryInput& in, size_t pos) {
  size_t chunk = 8;
  while (chunk + 8 <= in.size) {
    const uint64_t dataEnd = chunk + 8 + static_cast<uint64_t>(LoadBe32(in.data + chunk));
    if (pos <= dataEnd) {
      if (dataEnd + 4 > in.size) return false;
      const uLong crc = crc32_z(0, in.data + chunk + 4, static_cast<size_t>(dataEnd - chunk - 4));
      return crc == LoadBe32(in.data + dataEnd);
    }
    chunk = static_cast<size_t>(dataEnd) + 4;
  }
  return false;
}

// Whether libpng has every row: it moves past the last row (or, interlaced, past the seventh
// pass) just before it finishes the stream; until then its row number and pass stay inside the
// picture.
bool RowsAreIn(png_structp png, png_uint_32 height) {
  return png_get_current_pass_number(png) > 6 || png_get_current_row_number(png) >= height;
}

// The picture's data ends with its last row. After that row libpng would go on inflating the
// rest of the zlib stream to find its end (a 1 x 1 picture with 16 GiB of compressed zeros
// behind it took 17 s), so the first read it asks for once every row is in stops the decoder
// instead: it asks for at least the chunk's CRC there, having inflated at most what was left
// of its last read (8 KB) behind the rows. The IDAT chunk the rows ended in is still checked
// against its CRC, as libpng did when it finished that chunk. Nothing after the last row is
// looked at: data after it (which libpng inflated and accepted with a warning), a stream
// without its end (which libpng refused when the rows had used up its IDAT data, finding IEND
// where it looked for more), the stream's checksum (unless zlib met it while filling the last
// row, where a mismatch fails as before) and later IDAT chunks. A picture whose rows are all
// there loads.
void ReadBytes(png_structp png, png_bytep out, size_t n) {
  auto* s = static_cast<DecodeState*>(png_get_io_ptr(png));
  MemoryInput* in = &s->input;
  if (s->readingRows && RowsAreIn(png, s->height)) {
    s->rowsDone = ChunkAtIsWhole(*in, in->pos);
    png_longjmp(png, 1);
  }
  if (n > in->size - in->pos) png_error(png, "unexpected end of data");
  std::memcpy(out, in->data + in->pos, n);
  in->pos += n;
}

// Whether the file's first chunk is a sound IHDR (whole, its CRC matching, its fields ones the
// format allows) of a picture past the texture budget. Sides past 2^31 - 1 are no PNG's.
bool IhdrPassesBudget(const unsigned char* data, size_t size) {
  if (size < 33 || LoadBe32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
  if (crc32_z(0, data + 12, 17) != LoadBe32(data + 29)) return false;
  const uint32_t width = LoadBe32(data + 16), height = LoadBe32(data + 20);
  const unsigned depth = data[24], colourType = data[25];
  const bool depthFits = colourType == 0   ? (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)
                         : colourType == 3 ? (depth == 1 || depth == 2 || depth == 4 || depth == 8)
                         : (colourType == 2 || colourType == 4 || colourType == 6) && (depth == 8 || depth == 16);
  if (width < 1 || height < 1 || width > PNG_UINT_31_MAX || height > PNG_UINT_31_MAX || !depthFits ||
      data[26] != 0 || data[27] != 0 || data[28] > 1) {
    return false;
  }
  return !TextureFitsBudget(width, height);
}

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

void StoreLe32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void Release(DecodeState* s, bool keepBlocks) {
  png_destroy_read_struct(&s->png, s->info ? &s->info : nullptr, nullptr);
  std::free(s->rows);
  s->rows = nullptr;
  if (!keepBlocks) {
    std::free(s->header);
    std::free(s->bits);
    s->header = nullptr;
    s->bits = nullptr;
  }
}

int Decode(DecodeState* s, PngProgressCallback progress, void* context) {
  s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, s, OnError, OnWarning);
  if (!s->png) return 0;
  s->info = png_create_info_struct(s->png);
  if (!s->info) {
    Release(s, false);
    return 0;
  }
  if (setjmp(png_jmpbuf(s->png))) {
    // Reading stops itself after the last row (see ReadBytes): then the picture is whole, and
    // only the last row's progress is still to be reported.
    if (s->rowsDone && (!progress || progress(1.0f, context))) {
      Release(s, true);
      return 1;
    }
    Release(s, false);
    return 0;
  }
  png_set_read_fn(s->png, s, ReadBytes);
  png_set_user_limits(s->png, kLibpngSideLimit, kLibpngSideLimit);
  // A chunk's stated length is allocated before its data is read, and this libpng only warns
  // about one past the limit: skip every ancillary chunk the picture does not need (text,
  // profiles, EXIF, ...; transparency is still read), so a few bytes claiming a gigabyte
  // allocate nothing.
  png_set_keep_unknown_chunks(s->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_chunk_malloc_max(s->png, kMaxChunkBytes);
  png_set_chunk_cache_max(s->png, kMaxCachedChunks);
  png_read_info(s->png, s->info);
  png_uint_32 width = png_get_image_width(s->png, s->info);
  png_uint_32 height = png_get_image_height(s->png, s->info);
  if (width < 1 || height < 1) {
    Release(s, false);
    return 0;
  }
  // Judged on the decoded picture (24 or 32 bits), never on the file's bit depth: a 1-bit
  // picture of a few kilobytes may claim gigabytes.
  if (!TextureFitsBudget(width, height)) {
    Release(s, false);
    return kDecodeTooLarge;
  }
  // The file's compressed rows inflate to at least every pixel's bits: a file too short to
  // hold them is refused before the picture is made.
  const uint64_t pixelBits = static_cast<uint64_t>(width) * height * png_get_bit_depth(s->png, s->info) *
                             png_get_channels(s->png, s->info);
  if ((pixelBits + 7) / 8 > static_cast<uint64_t>(s->input.size) * kMaxInflateRatio) {
    Release(s, false);
    return 0;
  }
  png_set_expand(s->png);    // palette and low-bit grey to 8 bits, transparency to alpha
  png_set_scale_16(s->png);  // 16-bit samples rounded to 8
  png_set_gray_to_rgb(s->png);
  png_set_bgr(s->png);
  int passes = png_set_interlace_handling(s->png);
  png_read_update_info(s->png, s->info);
  int channels = png_get_channels(s->png, s->info);
  if ((channels != 3 && channels != 4) || png_get_rowbytes(s->png, s->info) != static_cast<size_t>(width) * channels) {
    Release(s, false);
    return 0;
  }
  int bitCount = channels * 8;
  size_t stride = ((static_cast<size_t>(bitCount) * width + 31) / 32) * 4;
  size_t imageBytes = stride * height;
  s->header = static_cast<unsigned char*>(std::calloc(1, 40));
  s->bits = static_cast<unsigned char*>(std::calloc(1, imageBytes));
  s->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!s->header || !s->bits || !s->rows) {
    Release(s, false);
    return kDecodeOutOfMemory;
  }
  StoreLe32(s->header, 40);
  StoreLe32(s->header + 4, width);
  StoreLe32(s->header + 8, height);
  s->header[12] = 1;  // planes
  s->header[14] = static_cast<unsigned char>(bitCount);
  StoreLe32(s->header + 20, static_cast<uint32_t>(imageBytes));
  // Picture row y is stored row height - 1 - y: the block is bottom-up.
  for (png_uint_32 y = 0; y < height; ++y) s->rows[y] = s->bits + (height - 1 - y) * stride;
  s->height = height;
  s->readingRows = true;
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(s->png, s->rows[y], nullptr);
      float done = (static_cast<float>(pass) * height + y + 1) / (static_cast<float>(passes) * height);
      if (progress && !progress(done, context)) {
        Release(s, false);
        return 0;
      }
    }
  }
  Release(s, true);
  return 1;
}

}  // namespace

extern "C" {

// The same decoder over bytes in memory (fuzzing feeds it directly).
__attribute__((visibility("default"))) int LoadPNGMemory(const unsigned char* data, size_t size, void** header,
                                                          void** bits, PngProgressCallback progress, void* context) {
  if (!header || !bits) return 0;
  *header = nullptr;
  *bits = nullptr;
  if (!data || size == 0) return 0;
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return kDecodeNotThisFormat;
  if (IhdrPassesBudget(data, size)) return kDecodeTooLarge;
  DecodeState* state = static_cast<DecodeState*>(std::calloc(1, sizeof(DecodeState)));
  if (!state) return 0;
  state->input = MemoryInput{data, size, 0};
  int ok = Decode(state, progress, context);
  if (ok == 1) {
    *header = state->header;
    *bits = state->bits;
  }
  std::free(state);
  return ok;
}

__attribute__((visibility("default"))) int LoadPNG(const char* path, void** header, void** bits,
                                                    PngProgressCallback progress, void* context) {
  if (!header || !bits || !path) return 0;
  *header = nullptr;
  *bits = nullptr;
  size_t size = 0;
  unsigned char* data = plugin::ReadWholeFile(path, size);
  if (!data) return 0;
  int ok = LoadPNGMemory(data, size, header, bits, progress, context);
  std::free(data);
  return ok;
}

}  // extern "C"
