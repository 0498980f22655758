// The host side of the JPEG and PNG decoder plug-ins. Each plug-in is loaded by absolute
// path around one call and freed after it; a missing plug-in or entry makes the format fail.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "image/DecoderContract.h"
#include "image/DibStream.h"
#include "platform/Files.h"
#include "platform/ProgramFolder.h"

namespace {

// Opens a plug-in from the plug-in folder and finds its entry; both null when either is missing.
class PluginHandle {
 public:
  PluginHandle(const char* fileName, const char* entry) {
    std::string dir = kestrin::PluginDirectory();
    if (dir.empty()) return;
    // Never unloaded for real: the decoder library beneath the JPEG plug-in has thread-local
    // data, and unloading it leaves the thread's record of that data pointing at freed memory.
    m_handle = dlopen((dir + fileName).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (m_handle) m_entry = dlsym(m_handle, entry);
  }
  ~PluginHandle() {
    if (m_handle) dlclose(m_handle);
  }
  PluginHandle(const PluginHandle&) = delete;
  PluginHandle& operator=(const PluginHandle&) = delete;
  void* Entry() const { return m_entry; }

 private:
  void* m_handle = nullptr;
  void* m_entry = nullptr;
};

struct JpegLoadContext {
  DibStream* image = nullptr;
  int height = 0;
  bool (*progress)(float fraction, void* user) = nullptr;
  void* user = nullptr;
};

int JpegBegin(const JpegImageInfo* info, void* context) {
  auto* ctx = static_cast<JpegLoadContext*>(context);
  if (!info || (info->bitsPerPixel != 8 && info->bitsPerPixel != 24)) return 0;
  if (!ctx->image->Create(info->width, info->height, info->bitsPerPixel)) return 0;
  ctx->height = info->height;
  if (info->bitsPerPixel == 8 && info->palette) {
    int entries = info->colorCount < 0 ? 0 : info->colorCount > 256 ? 256 : info->colorCount;
    std::memcpy(ctx->image->GetColorTable(), info->palette, 4 * static_cast<size_t>(entries));
  }
  return 1;
}

uint8_t* JpegRow(int row, void* context) {
  auto* ctx = static_cast<JpegLoadContext*>(context);
  if (ctx->progress && ctx->height > 0 && !ctx->progress(static_cast<float>(row) / ctx->height, ctx->user)) {
    return nullptr;
  }
  return ctx->image->GetScanLine(row);
}

// A decoder's refusal said in the image; true only for success.
bool TakeDecoderResult(int result, DibStream& image) {
  if (result == kDecodeTooLarge) image.m_refusal = ImageRefusal::TooLarge;
  if (result == kDecodeNotThisFormat) image.m_refusal = ImageRefusal::Unsupported;
  if (result == kDecodeOutOfMemory) image.m_refusal = ImageRefusal::OutOfMemory;
  if (result == kDecodeTooCostly) image.m_refusal = ImageRefusal::TooCostly;
  if (result == kDecodeUnsupportedCoding) image.m_refusal = ImageRefusal::UnsupportedCoding;
  return result == 1;
}

struct PngLoadContext {
  bool (*progress)(float fraction, void* user) = nullptr;
  void* user = nullptr;
};

int PngProgress(float fraction, void* context) {
  auto* ctx = static_cast<PngLoadContext*>(context);
  return ctx && ctx->progress ? ctx->progress(fraction, ctx->user) : 1;
}

}  // namespace

bool LoadJpegWithDll(const std::string& path, DibStream& image) {
  image.Reset();
  PluginHandle plugin("mlibjpg.so", "LoadJPG");
  auto load = reinterpret_cast<LoadJpgFunction>(plugin.Entry());
  // Without its decoder the format is one the program cannot read.
  if (!load) return image.Refuse(ImageRefusal::Unsupported);
  JpegLoadContext context;
  context.image = &image;
  bool ok = TakeDecoderResult(load(path.c_str(), JpegBegin, JpegRow, &context), image) && image.HasPixels();
  if (!ok) image.Free();
  return ok;
}

bool LoadJpegFromMemory(LoadJpgMemoryFunction decoder, const uint8_t* data, size_t size, DibStream& image) {
  image.Reset();
  if (!decoder) return image.Refuse(ImageRefusal::Unsupported);
  JpegLoadContext context;
  context.image = &image;
  bool ok = TakeDecoderResult(decoder(data, size, JpegBegin, JpegRow, &context), image) && image.HasPixels();
  if (!ok) image.Free();
  return ok;
}

namespace {

// Adopts the two blocks a PNG decoder made with malloc: the pixels as they are (a copy would
// hold the picture twice at the hand-over), the header copied. The pixel block's size follows
// from the header, which is checked before anything is read through it.
bool AdoptPngBlocks(int result, void* header, void* bits, DibStream& image) {
  bool ok = false;
  if (TakeDecoderResult(result, image) && header && bits) {
    DibStream adopted;
    ok = adopted.Adopt(static_cast<const uint8_t*>(header), std::exchange(bits, nullptr));
    if (ok) image = std::move(adopted);
    // A picture within the decoder's budget may still pass a lower side limit of GL's.
    if (!ok && adopted.m_refusal != ImageRefusal::None) image.m_refusal = adopted.m_refusal;
  }
  std::free(header);
  std::free(bits);
  return ok;
}

// The plug-in makes its picture before the host sees it, and the load's allowance and GL's
// side limit are the host's: a picture they refuse would be decoded whole (a quarter of a
// gigabyte for 8192 x 8192) only to be dropped at the adoption, and twenty of them in one
// load held one such picture more at the peak. So the size the file's first chunk states is
// admitted first. Anything else (no such chunk, a size past the plug-in's own budget, which
// it refuses before it makes anything) is left to the plug-in.
bool AdmitPngHeader(const uint8_t* head, size_t size, DibStream& image) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 24 || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return true;
  auto be32 = [](const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
  };
  const uint32_t width = be32(head + 16), height = be32(head + 20);
  if (!TextureFitsBudget(width, height)) return true;
  DibStream probe;
  if (probe.Admit(width, height)) return true;
  image.m_refusal = probe.m_refusal;
  return false;
}

bool AdmitPngFile(const std::string& path, DibStream& image) {
  uint64_t size = 0;
  const int fd = kestrin::OpenFileForReading(path, size);
  if (fd < 0) return true;  // the plug-in fails on it as it would
  uint8_t head[24];
  const ssize_t got = ::pread(fd, head, sizeof head, 0);
  ::close(fd);
  return got <= 0 || AdmitPngHeader(head, static_cast<size_t>(got), image);
}

}  // namespace

bool LoadPngWithDll(const std::string& path, DibStream& image) {
  image.Reset();
  PluginHandle plugin("mlibpng.so", "LoadPNG");
  auto load = reinterpret_cast<LoadPngFunction>(plugin.Entry());
  if (!load) return image.Refuse(ImageRefusal::Unsupported);
  if (!AdmitPngFile(path, image)) return false;
  PngLoadContext context;
  void* header = nullptr;
  void* bits = nullptr;
  int result = load(path.c_str(), &header, &bits, PngProgress, &context);
  return AdoptPngBlocks(result, header, bits, image);
}

bool LoadPngFromMemory(LoadPngMemoryFunction decoder, const uint8_t* data, size_t size, DibStream& image) {
  image.Reset();
  if (!decoder) return image.Refuse(ImageRefusal::Unsupported);
  if (data && !AdmitPngHeader(data, size, image)) return false;
  PngLoadContext context;
  void* header = nullptr;
  void* bits = nullptr;
  int result = decoder(data, size, &header, &bits, PngProgress, &context);
  return AdoptPngBlocks(result, header, bits, image);
}
