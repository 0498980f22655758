// JPEG decoder plug-in over libjpeg-turbo. The host makes the image in the begin callback
// and hands out the address of each row; libjpeg errors jump back here and fail the load,
// never ending the process.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "plugins/ReadFile.h"
#include "image/DecoderContract.h"

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
  int truncated;    // blocks of the picture were never decoded from its data
  int outOfMemory;  // the error was the memory the decoder may use running out
  int tooCostly;    // arithmetic-coded scans past the work budget
};

void OnError(j_common_ptr cinfo) {
  auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
  const int code = cinfo->err->msg_code;
  // Without a backing store, a buffer past the memory limit is refused this way.
  error->outOfMemory = code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE;
  longjmp(error->jump, 1);
}

// The whole-image coefficient buffers libjpeg makes for a picture of several scans (progressive,
// or sequential with its components in scans of their own): one block of 64 coefficients for
// every block of every component, its rows and columns rounded up to the sampling factors.
uint64_t CoefficientBufferBytes(const jpeg_decompress_struct& cinfo) {
  if (!cinfo.progressive_mode && cinfo.comps_in_scan >= cinfo.num_components) return 0;
  uint64_t bytes = 0;
  for (int c = 0; c < cinfo.num_components; ++c) {
    const jpeg_component_info& component = cinfo.comp_info[c];
    const uint64_t h = static_cast<uint64_t>(component.h_samp_factor > 0 ? component.h_samp_factor : 1);
    const uint64_t v = static_cast<uint64_t>(component.v_samp_factor > 0 ? component.v_samp_factor : 1);
    const uint64_t columns = (component.width_in_blocks + h - 1) / h * h;
    const uint64_t rows = (component.height_in_blocks + v - 1) / v * v;
    bytes += columns * rows * sizeof(JBLOCK);
  }
  return bytes;
}

// The scans a picture may have, as libjpeg's own tools allow; no encoder writes more than a
// few dozen.
constexpr int kMaxScans = 500;

// The work the scans of a picture may take, in blocks times the scans that pass over them: each
// scan passes over every block of the components it names, however few bytes it holds (500 scans
// over 8192 x 8192 pixels took 12 s, where the usual 10 take under a second). A block costs about
// 30 ns a Huffman-coded scan, 50 ns on a busy machine (a refinement scan of end-of-band runs still
// looks at each of its coefficients; a DC scan takes 6 ns), so this is two to three seconds at
// most: 64 passes over a full plane of the largest picture, 1M blocks. libjpeg's own scripts pass
// over each component at most six times (10 scans for YCbCr, 14 for other three-component
// pictures, 18 for CMYK): 8M for 8192 x 8192 pixels of 4:2:0, 12M for the largest pictures the
// coefficient budget allows, 24M for 8192 x 8192 CMYK; optimising encoders add a few scans to that.
constexpr uint64_t kMaxBlockScans = uint64_t{64} << 20;

// What one block of a scan may cost, in Huffman block-scans. Huffman data pay for the work they
// make: a coefficient that is not zero costs bits, and a run of empty blocks costs one code. An
// arithmetic decoder adapts until a decision costs next to nothing, and decodes the data after
// their end as zeros: a few bytes may make each coefficient of a first scan nonzero with the
// largest magnitude (about 31 decisions, 130-160 ns), each DC difference likewise (200 ns), and
// make a refinement scan look at every coefficient (6-9 ns each, 20 ns a block besides). So an
// arithmetic-coded sequential block counts 323, a full-band first scan 315, a full-band
// refinement 16: 64M is two to three seconds for them too.
uint64_t BlockWeight(bool arithmetic, bool progressive, unsigned ss, unsigned se, unsigned ah) {
  if (!arithmetic) return 1;
  constexpr uint64_t kDcFirst = 8, kAcFirstCoefficient = 5;
  if (!progressive) return kDcFirst + 63 * kAcFirstCoefficient;
  if (ss == 0) return ah == 0 ? kDcFirst : 1;
  const uint64_t band = se >= ss ? std::min(se, 63u) - std::min(ss, 63u) + 1 : 1;
  return ah == 0 ? band * kAcFirstCoefficient : 1 + band / 4;
}

// The index of the component with this id, or -1 (libjpeg refuses a scan naming no component).
int ComponentIndex(const jpeg_decompress_struct& cinfo, unsigned id) {
  for (int c = 0; c < cinfo.num_components; ++c)
    if (static_cast<unsigned>(cinfo.comp_info[c].component_id) == id) return c;
  return -1;
}

uint64_t ComponentBlocks(const jpeg_component_info& component) {
  return static_cast<uint64_t>(component.width_in_blocks) * component.height_in_blocks;
}

// Moves `pos` to the next marker that may carry a segment (or ends the image), stepping over
// stray bytes and fill before a marker as libjpeg does, and over the markers without a length
// (a stuffed zero, TEM, a start of image, restarts); `code` is its second byte. False at the end
// of the data. Every step moves on, so a walk over the file is linear in it.
bool NextMarker(const unsigned char* data, size_t size, size_t& pos, unsigned& code) {
  while (pos + 1 < size) {
    if (data[pos] != 0xFF || data[pos + 1] == 0xFF) {  // stray bytes or fill before a marker
      ++pos;
      continue;
    }
    code = data[pos + 1];
    if (code == 0x00 || code == 0x01 || code == 0xD8 || (code >= 0xD0 && code <= 0xD7)) {
      pos += 2;
      continue;
    }
    return true;
  }
  return false;
}

// What the marker walk finds wrong with a picture before any scan is read.
enum class ScanVerdict {
  Sound,
  Damaged,   // more than kMaxScans scans or kMaxBlockScans of work in Huffman-coded scans, or data missing
  TooCostly  // arithmetic-coded scans past the work budget
};

// Judges the scans of the file from its markers without decoding any: a marker segment is stepped
// over by its length, a scan's data up to the next marker (0xFF 0x00 is a stuffed byte, 0xFF
// 0xD0-0xD7 a restart, 0xFF 0xFF fill). A scan header names its components by id, up to four,
// then its spectral band and bit positions. Every step moves on, so the walk is linear in the
// file. Data are missing from a picture of several scans when a component is given by no scan
// (a progressive one: by no first DC scan, which libjpeg's own encoder requires of a script too;
// the AC coefficients and the lower bits may be left out), and from a Huffman-coded DC scan of
// fewer bytes than a bit for each of its blocks.
ScanVerdict JudgeScans(const unsigned char* data, size_t size, const jpeg_decompress_struct& cinfo, bool multipleScans) {
  const bool arithmetic = cinfo.arith_code;
  const bool progressive = cinfo.progressive_mode;
  int scans = 0;
  uint64_t work = 0;
  bool given[MAX_COMPONENTS] = {};
  size_t pos = 2;  // after the start of image
  unsigned code = 0;
  while (NextMarker(data, size, pos, code)) {
    if (code == 0xD9) break;  // end of image
    if (pos + 3 >= size) break;
    const size_t body = pos + 4;  // after the marker and its length
    pos += 2 + ((static_cast<size_t>(data[pos + 2]) << 8) | data[pos + 3]);
    if (code != 0xDA) continue;
    if (++scans > kMaxScans) return ScanVerdict::Damaged;
    const size_t end = std::min(pos, size);
    const size_t dataStart = pos;
    while (pos + 1 < size &&
           !(data[pos] == 0xFF && data[pos + 1] != 0x00 && data[pos + 1] != 0xFF &&
             !(data[pos + 1] >= 0xD0 && data[pos + 1] <= 0xD7))) {
      ++pos;
    }
    if (body >= end) continue;
    const unsigned named = std::min(data[body], static_cast<unsigned char>(4));
    const size_t band = body + 1 + 2 * named;  // Ss, Se, then Ah and Al
    if (band + 2 >= end) continue;             // libjpeg refuses a header this short
    const unsigned ss = data[band], se = data[band + 1], ah = data[band + 2] >> 4;
    const uint64_t weight = BlockWeight(arithmetic, progressive, ss, se, ah);
    uint64_t blocks = 0;
    for (unsigned i = 0; i < named; ++i) {
      const int c = ComponentIndex(cinfo, data[body + 1 + 2 * i]);
      if (c < 0) continue;
      blocks += ComponentBlocks(cinfo.comp_info[c]);
      if (!progressive || (ss == 0 && ah == 0)) given[c] = true;
    }
    work += blocks * weight;
    if (work > kMaxBlockScans) return arithmetic ? ScanVerdict::TooCostly : ScanVerdict::Damaged;
    // A DC code, or a refinement bit, is at least one bit.
    if (!arithmetic && ss == 0 && (pos - dataStart) < blocks / 8) return ScanVerdict::Damaged;
  }
  if (multipleScans) {
    for (int c = 0; c < cinfo.num_components; ++c)
      if (!given[c]) return ScanVerdict::Damaged;
  }
  return ScanVerdict::Sound;
}

// What libjpeg's own count of the scans has reached, in the state that outlives a jump.
struct ScanProgress {
  jpeg_progress_mgr base;  // first, so libjpeg's pointer is this one's
  int scansSeen;
  uint64_t work;
};

// Called by libjpeg as it reads the input (before each scan and between its rows): a picture
// past either limit is refused, and no more of it is read. This stops whatever the walk above
// missed, before the new scan's data.
void CheckScans(j_common_ptr common) {
  if (!common->is_decompressor) return;
  auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
  auto* progress = reinterpret_cast<ScanProgress*>(cinfo->progress);
  if (cinfo->input_scan_number == progress->scansSeen) return;
  progress->scansSeen = cinfo->input_scan_number;
  const uint64_t weight = BlockWeight(cinfo->arith_code, cinfo->progressive_mode, static_cast<unsigned>(cinfo->Ss),
                                      static_cast<unsigned>(cinfo->Se), static_cast<unsigned>(cinfo->Ah));
  for (int i = 0; i < cinfo->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
    const jpeg_component_info* component = cinfo->cur_comp_info[i];
    if (component) progress->work += ComponentBlocks(*component) * weight;
  }
  auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (cinfo->input_scan_number > kMaxScans) longjmp(error->jump, 1);
  if (progress->work > kMaxBlockScans) {
    error->tooCostly = cinfo->arith_code;
    longjmp(error->jump, 1);
  }
}

// What a file's frame header says before libjpeg reads it. libjpeg answers a 12-bit, lossless or
// hierarchical picture, and one past its own 65500 pixels a side, with the same error as a
// damaged file; the frame header tells them apart.
enum class FrameVerdict {
  Unknown,           // no frame header whole before the first scan: left to libjpeg
  Readable,          // a coding libjpeg reads, within the texture budget
  UnsupportedCoding, // a coding libjpeg (8 bits a sample, DCT) does not read
  TooLarge           // a readable coding past the texture budget
};

// Walks the marker segments from the start of image to the first frame header (SOFn), each
// segment stepped over by its length. The frame kind decides first (sequential, extended, progressive, by
// Huffman or arithmetic coding: read; lossless, hierarchical, JPEG-LS: not), then the sample
// precision (8: read; 12: not, as this libjpeg is built for 8), then the size.
FrameVerdict JudgeFrame(const unsigned char* data, size_t size) {
  size_t pos = 2;  // after the start of image
  unsigned code = 0;
  while (NextMarker(data, size, pos, code)) {
    // Hierarchical pictures begin with the frame of their whole size (DHP) and expand
    // references (EXP); JPEG-LS has its own frame (SOF55) and parameters (LSE).
    if (code == 0xDE || code == 0xDF || code == 0xF7 || code == 0xF8) return FrameVerdict::UnsupportedCoding;
    // A scan or the end before any frame, or a marker libjpeg does not know: libjpeg's to judge.
    if (code == 0xDA || code == 0xD9 || code < 0xC0 || (code >= 0xF0 && code <= 0xFD)) return FrameVerdict::Unknown;
    if (pos + 3 >= size) return FrameVerdict::Unknown;
    const size_t length = (static_cast<size_t>(data[pos + 2]) << 8) | data[pos + 3];
    if (length < 2) return FrameVerdict::Unknown;
    const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xCC;
    if (!frame) {
      pos += 2 + length;
      continue;
    }
    // SOF0 baseline, SOF1 extended, SOF2 progressive, SOF9 and SOF10 the same arithmetic-coded;
    // SOF3 and SOF11 lossless, SOF5-7 and SOF13-15 hierarchical, 0xC8 reserved.
    const bool readable = code == 0xC0 || code == 0xC1 || code == 0xC2 || code == 0xC9 || code == 0xCA;
    if (!readable) return FrameVerdict::UnsupportedCoding;
    if (length < 8 || pos + 9 > size) return FrameVerdict::Unknown;
    const unsigned precision = data[pos + 4];
    const unsigned height = (static_cast<unsigned>(data[pos + 5]) << 8) | data[pos + 6];
    const unsigned width = (static_cast<unsigned>(data[pos + 7]) << 8) | data[pos + 8];
    if (precision == 12) return FrameVerdict::UnsupportedCoding;
    if (precision != 8 || width == 0 || height == 0) return FrameVerdict::Unknown;  // libjpeg refuses it
    return TextureFitsBudget(width, height) ? FrameVerdict::Readable : FrameVerdict::TooLarge;
  }
  return FrameVerdict::Unknown;
}

// Warnings are silent, except those that leave blocks undecoded, which make the picture damaged:
// the file ending early, a scan's data ending before its last block (at a marker: libjpeg then
// decodes the rest of the scan as zeros), restart markers missing or out of place, and an
// arithmetic code that gives up on the rest of its scan. Those that leave every block decoded
// (bytes between a scan's data and the next marker, a scan repeated) do not.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  const int code = cinfo->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC || code == JWRN_ARITH_BAD_CODE)
    reinterpret_cast<ErrorManager*>(cinfo->err)->truncated = 1;
}

// Everything that must survive a jump back to setjmp lives here.
struct DecodeState {
  jpeg_decompress_struct cinfo;
  ErrorManager error;
  ScanProgress progress;
  unsigned char* scratch;  // one CMYK row
  RgbQuad palette[256];
};

int Decode(DecodeState* s, const unsigned char* data, size_t size, JpegBeginCallback begin, JpegRowCallback row,
           void* context) {
  jpeg_decompress_struct* cinfo = &s->cinfo;
  cinfo->err = jpeg_std_error(&s->error.base);
  s->error.base.error_exit = OnError;
  s->error.base.emit_message = OnMessage;
  s->error.truncated = 0;
  s->error.outOfMemory = 0;
  s->error.tooCostly = 0;
  s->scratch = nullptr;
  if (setjmp(s->error.jump)) {
    jpeg_destroy_decompress(cinfo);
    std::free(s->scratch);
    return s->error.outOfMemory ? kDecodeOutOfMemory : s->error.tooCostly ? kDecodeTooCostly : 0;
  }
  jpeg_create_decompress(cinfo);
  // The decoder's own working memory is held to the picture budget: past it libjpeg fails
  // (it has no backing store) rather than take more.
  cinfo->mem->max_memory_to_use = static_cast<long>(kMaxTextureBytes);
  s->progress.base.progress_monitor = CheckScans;
  s->progress.scansSeen = 0;
  s->progress.work = 0;
  cinfo->progress = &s->progress.base;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  // The reason for a refusal is decided from the frame header before libjpeg reads it: its own
  // errors for these mean damage too.
  const FrameVerdict frame = JudgeFrame(data, size);
  if (frame == FrameVerdict::UnsupportedCoding || frame == FrameVerdict::TooLarge) {
    jpeg_destroy_decompress(cinfo);
    return frame == FrameVerdict::TooLarge ? kDecodeTooLarge : kDecodeUnsupportedCoding;
  }
  jpeg_read_header(cinfo, TRUE);
  if (cinfo->image_width < 1 || cinfo->image_height < 1) {
    jpeg_destroy_decompress(cinfo);
    return 0;
  }
  // Judged before the decoder sets up its buffers (a progressive or arithmetic picture keeps
  // whole planes of coefficients): a hundred bytes may claim any size.
  if (!TextureFitsBudget(cinfo->image_width, cinfo->image_height)) {
    jpeg_destroy_decompress(cinfo);
    return kDecodeTooLarge;
  }
  // Sequential Huffman data spends at least two bits on every block of a component (a DC code
  // and an end-of-block code). A file shorter than that for the picture it claims is damaged:
  // refused before the picture is made, rather than filled out with grey.
  if (!cinfo->progressive_mode && !cinfo->arith_code) {
    uint64_t fewestBlocks = UINT64_MAX;
    for (int c = 0; c < cinfo->num_components; ++c) {
      const jpeg_component_info& component = cinfo->comp_info[c];
      fewestBlocks = std::min<uint64_t>(fewestBlocks, static_cast<uint64_t>(component.width_in_blocks) *
                                                          component.height_in_blocks);
    }
    if (fewestBlocks / 4 > size) {
      jpeg_destroy_decompress(cinfo);
      return 0;
    }
  }
  // A picture of several scans keeps all its coefficients while it is read: one whose buffers
  // pass the budget is refused before they are made (a 700-byte progressive CMYK header may
  // claim 512 MiB of them).
  if (CoefficientBufferBytes(*cinfo) > kMaxTextureBytes) {
    jpeg_destroy_decompress(cinfo);
    return kDecodeOutOfMemory;
  }
  // Judged before any scan is read or the coefficients are made; libjpeg's own count
  // (CheckScans) stops whatever the walk missed. An arithmetic-coded picture past the work budget
  // costs too much to decode; a Huffman-coded one is damaged (no encoder's script comes near).
  const bool multipleScans = jpeg_has_multiple_scans(cinfo);
  if (multipleScans || cinfo->arith_code) {
    const ScanVerdict verdict = JudgeScans(data, size, *cinfo, multipleScans);
    if (verdict != ScanVerdict::Sound) {
      jpeg_destroy_decompress(cinfo);
      return verdict == ScanVerdict::TooCostly ? kDecodeTooCostly : 0;
    }
  }
  bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  bool grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
  cinfo->out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_start_decompress(cinfo);
  // A progressive picture has read all its data by now: one that ended early fails here,
  // before the host makes the picture.
  if (s->error.truncated) {
    jpeg_destroy_decompress(cinfo);
    return 0;
  }

  JpegImageInfo info;
  info.width = static_cast<int>(cinfo->output_width);
  info.height = static_cast<int>(cinfo->output_height);
  info.bitsPerPixel = grey ? 8 : 24;
  info.colorCount = grey ? 256 : 0;
  info.palette = nullptr;
  if (grey) {
    for (int i = 0; i < 256; ++i) {
      s->palette[i].blue = s->palette[i].green = s->palette[i].red = static_cast<uint8_t>(i);
      s->palette[i].reserved = 0;
    }
    info.palette = s->palette;
  }
  if (!begin(&info, context)) {
    jpeg_destroy_decompress(cinfo);
    return 0;
  }
  if (cmyk) s->scratch = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(cinfo->output_width) * 4));
  while (cinfo->output_scanline < cinfo->output_height) {
    int y = static_cast<int>(cinfo->output_scanline);
    uint8_t* target = row(y, context);
    if (!target) {
      jpeg_destroy_decompress(cinfo);
      std::free(s->scratch);
      return 0;
    }
    JSAMPROW rowPointer = cmyk ? s->scratch : target;
    jpeg_read_scanlines(cinfo, &rowPointer, 1);
    if (cmyk) {
      // Adobe writes CMYK inverted (255 = no ink); then each channel times black is the colour.
      bool inverted = cinfo->saw_Adobe_marker;
      for (JDIMENSION x = 0; x < cinfo->output_width; ++x) {
        const unsigned char* p = s->scratch + 4 * x;
        int c = inverted ? p[0] : 255 - p[0], m = inverted ? p[1] : 255 - p[1];
        int yy = inverted ? p[2] : 255 - p[2], k = inverted ? p[3] : 255 - p[3];
        target[3 * x] = static_cast<uint8_t>((yy * k + 127) / 255);
        target[3 * x + 1] = static_cast<uint8_t>((m * k + 127) / 255);
        target[3 * x + 2] = static_cast<uint8_t>((c * k + 127) / 255);
      }
    }
    if (s->error.truncated) break;
  }
  int ok = !s->error.truncated;
  if (ok) jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  std::free(s->scratch);
  return ok && !s->error.truncated;
}

}  // namespace

extern "C" {

// The same decoder over bytes in memory (fuzzing feeds it directly).
__attribute__((visibility("default"))) int LoadJPGMemory(const unsigned char* data, size_t size,
                                                          JpegBeginCallback begin, JpegRowCallback row,
                                                          void* context) {
  if (!data || size == 0 || !begin || !row) return 0;
  if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) return kDecodeNotThisFormat;
  DecodeState* state = static_cast<DecodeState*>(std::calloc(1, sizeof(DecodeState)));
  if (!state) return 0;
  int ok = Decode(state, data, size, begin, row, context);
  std::free(state);
  return ok;
}

__attribute__((visibility("default"))) int LoadJPG(const char* path, JpegBeginCallback begin, JpegRowCallback row,
                                                    void* context) {
  if (!path) return 0;
  size_t size = 0;
  unsigned char* data = plugin::ReadWholeFile(path, size);
  if (!data) return 0;
  int ok = LoadJPGMemory(data, size, begin, row, context);
  std::free(data);
  return ok;
}

}  // extern "C"
