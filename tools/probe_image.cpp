// kestrin-probe image FILE: decodes a texture image as the material loader would pick its
// reader, and prints "width height bits sha256=<digest of the RGBA pixels, top row first>".
#include <cstdio>

#include "tools/Probe.h"
#include "tools/Sha256.h"
#include "image/DibStream.h"
#include "platform/Cp932.h"
#include "scene/Records.h"

namespace {

int ProbeImage(const std::vector<std::string>& args) {
  if (args.size() != 1) return probe::Fail("usage: image FILE");
  DibStream image;
  // The reason is the one the texture message gives.
  if (!ReadTextureImage(args[0], image)) {
    return probe::Fail("cannot decode " + args[0] + ": " + kestrin::Cp932ToUtf8(TextureReadFailure(args[0], image)));
  }
  std::vector<uint8_t> rgba = image.ToRgba();
  std::printf("%d %d %d sha256=%s\n", image.GetWidth(), image.GetAbsHeight(), image.GetBitCount(),
              probe::Sha256Hex(rgba.data(), rgba.size()).c_str());
  return 0;
}

probe::Registration g_image("image", "FILE", ProbeImage);

}  // namespace
