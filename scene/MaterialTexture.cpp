// A material's derived colours and the finding and decoding of its texture file. No GL here:
// the view uploads the decoded image when it next draws (viewport/MaterialGL.cpp).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/Cp932.h"
#include "platform/ErrorText.h"
#include "platform/Host.h"
#include "platform/PathHelpers.h"
#include "scene/Records.h"
#include "scene/Scene.h"
#include "image/DibStream.h"
#include "platform/ProgramFolder.h"

// ---- texture names ----

namespace {
std::vector<unsigned int>& OrphanedNames() {
  static std::vector<unsigned int> names;
  return names;
}
}  // namespace

GlTextureName& GlTextureName::operator=(const GlTextureName& other) {
  if (this != &other) *this = 0u;  // the copy owns nothing
  return *this;
}

GlTextureName& GlTextureName::operator=(GlTextureName&& other) noexcept {
  if (this != &other) *this = other.Release();  // the name this one held is queued
  return *this;
}

GlTextureName& GlTextureName::operator=(unsigned int name) {
  if (name != m_name) {
    if (m_name != 0) OrphanedNames().push_back(m_name);
    m_name = name;
  }
  return *this;
}

GlTextureName::~GlTextureName() {
  if (m_name != 0) OrphanedNames().push_back(m_name);
}

unsigned int GlTextureName::Release() {
  unsigned int name = m_name;
  m_name = 0;
  return name;
}

std::vector<unsigned int> TakeOrphanedTextureNames() {
  std::vector<unsigned int> names;
  names.swap(OrphanedNames());
  return names;
}

// ---- colours ----

void CMaterial::UpdateGLColors() {
  const float a = m_opacity;
  const float d[4] = {m_red * m_diffuse, m_green * m_diffuse, m_blue * m_diffuse, a};
  const float am[4] = {m_red * m_ambient, m_green * m_ambient, m_blue * m_ambient, a};
  const float s[4] = {m_specular, m_specular, m_specular, a};  // grey, not tinted by the colour
  const float e[4] = {m_red * m_emission, m_green * m_emission, m_blue * m_emission, a};
  for (int i = 0; i < 4; ++i) {
    m_glDiffuse[i] = d[i];
    m_glAmbient[i] = am[i];
    m_glSpecular[i] = s[i];
    m_glEmission[i] = e[i];
  }
}

void CCentigrade::UpdateMaterialColors() {
  for (CMaterial& material : m_materials) material.UpdateGLColors();
}

// ---- finding the file ----

namespace {

// Longest path the texture search builds, as the names were kept in 512-byte buffers.
constexpr size_t kMaxTexturePath = 511;

}  // namespace

namespace {

// Reads `file`, the path found for `path` (letter case resolved), by the extension of `path`.
bool ReadFoundImage(const std::string& path, const std::string& file, DibStream& image) {
  image.Reset();
  std::string extension;
  ExtractFileExtension(extension, path, PathText::Utf8);
  extension = AsciiLower(extension);
  bool ok = false;
  // A picture too large for the memory there is refused, never the end of the program.
  try {
    if (extension == "bmp") {
      ok = image.ReadBmp(file);
    } else if (extension == "ppm" || extension == "pgm") {
      ok = ReadPnm(file, image);
    } else if (extension == "tga") {
      ok = ReadTga(file, image);
    } else if (extension == "png") {
      ok = LoadPngWithDll(file, image);
    } else if (extension == "jpg") {
      ok = LoadJpegWithDll(file, image);
    } else if (extension == "iff") {
      ok = ReadIff(file, image);
    } else {
      image.m_refusal = ImageRefusal::Unsupported;
    }
  } catch (const std::bad_alloc&) {
    ok = false;
    image.m_refusal = ImageRefusal::OutOfMemory;
  }
  if (!ok) image.Free();
  return ok;
}

}  // namespace

bool ReadTextureImage(const std::string& path, DibStream& image) {
  return ReadFoundImage(path, kestrin::ResolvePathIgnoringCase(path), image);
}

namespace {

// A decoded texture as materials take it: 24-bit or 32-bit, never changed again.
struct DecodedTexture {
  std::shared_ptr<const DibStream> image;
  int components = 3;
  unsigned int format = kGlBgr;
};

std::string RefusalText(ImageRefusal why) {
  switch (why) {
    case ImageRefusal::Unsupported: return kestrin::Cp932("読み込める形式の画像ではありません。");
    // A file of a format that is read, saved in one of its codings that is not: saved again
    // in the usual coding (8-bit, Huffman-coded JPEG; uncompressed or RLE8 BMP) it loads.
    case ImageRefusal::UnsupportedCoding:
      return kestrin::Cp932("この符号化方式（ビット数や圧縮の種類）の画像は読み込めません。");
    case ImageRefusal::TooLarge: {
      const int side = TextureSideLimit();
      const std::string words = "画像が大きすぎます（幅と高さは " + std::to_string(side) +
                                " ピクセルまで、全体で 8192 × 8192 ピクセルまでです）。";
      return kestrin::Cp932(words.c_str());
    }
    case ImageRefusal::OutOfMemory: return kestrin::ErrorText(ENOMEM);
    // Within the size bounds, so the too-large text would be untrue; Huffman coding of the same
    // picture is far cheaper to decode and loads.
    case ImageRefusal::TooCostly:
      return kestrin::Cp932("画像の展開に時間がかかりすぎるため、読み込みません（算術符号化の JPEG 画像は、"
                            "ハフマン符号化で保存し直すと読み込めます）。");
    case ImageRefusal::None: break;
  }
  return kestrin::Cp932("ファイルが壊れているか、途中で切れています。");
}

// Decodes one file, `file` as found for `path`, into the form it is drawn in; on failure
// `reason` says why (CP932).
bool DecodeTextureFile(const std::string& path, const std::string& file, DecodedTexture& out, std::string& reason) {
  if (path.size() > kMaxTexturePath) {
    reason = kestrin::ErrorText(ENAMETOOLONG);
    return false;
  }
  auto image = std::make_shared<DibStream>();
  bool ok = ReadFoundImage(path, file, *image);
  if (ok && image->GetBitCount() != 32) {
    try {
      ok = image->ConvertTo24Bit();
      if (!ok) image->m_refusal = ImageRefusal::None;
    } catch (const std::bad_alloc&) {
      ok = false;
      image->m_refusal = ImageRefusal::OutOfMemory;
    }
  }
  if (!ok) {
    reason = RefusalText(image->m_refusal);
    return false;
  }
  const bool alpha = image->GetBitCount() == 32;
  out.components = alpha ? 4 : 3;
  out.format = alpha ? kGlBgra : kGlBgr;
  out.image = std::move(image);
  return true;
}

// A file as the system knows it, whatever name reached it: names that differ in spelling
// (letter case, "./", "../dir/") or links to one file share one decoded picture.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator<(const FileId& other) const {
    return device != other.device ? device < other.device : inode < other.inode;
  }
};

// Why a path that should name a picture names nothing that can be read; empty when a regular
// file the program may read is there, and then `file` is its path (letter case resolved, each
// folder read through `folders` when given) and `id` is that file.
std::string ExamineFile(const std::string& path, std::string& file, FileId& id,
                        kestrin::FolderListings* folders = nullptr) {
  file = kestrin::ResolvePathIgnoringCase(path, folders);
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return kestrin::ErrorText(errno);
  if (!S_ISREG(st.st_mode)) return kestrin::NotRegularFileText(file);
  if (::access(file.c_str(), R_OK) != 0) return kestrin::ErrorText(errno);
  id = FileId{st.st_dev, st.st_ino};
  return {};
}

// What a decoded picture takes from a load's total: what the budget counts for one picture.
uint64_t PictureCharge(const DibStream& image) {
  return static_cast<uint64_t>(image.GetWidth()) * static_cast<uint64_t>(image.GetAbsHeight()) * 4;
}

// The outcome of looking for one texture name.
struct Found {
  bool ok = false;
  DecodedTexture decoded;
  std::string reason;        // on failure, why (CP932)
  bool* reported = nullptr;  // on failure, whether that failure was said in this load
};

}  // namespace

// What one load has decoded, by file, and what its pictures have taken of its total.
struct TextureLoadScope::Cache {
  struct Entry {
    bool ok = false;
    DecodedTexture decoded;
    std::string reason;
    bool reported = false;
  };
  std::map<FileId, Entry> files;
  std::map<CString, bool> unfound;  // names that reached no file, and whether that was said
  uint64_t total = TextureLoadTotal();
  uint64_t taken = 0;
  // Each name is looked for once a load, whatever came of it, and each folder listed once for
  // the names that differ from their files in letter case: thousands of materials naming a
  // missing file in a folder of thousands cost one search.
  std::map<CString, Found> names;
  kestrin::FolderListings folders;
};

namespace {

// Looks for the texture file where names are found (as it stands, beside the document, in the
// TEXTURE folder) and takes the first that reads, decoding each file once for the load and
// holding the load's pictures to its total. Shows nothing; on failure the reason is why the
// first file that is there failed, or why none is.
Found SearchTexture(const CString& textureName, TextureLoadScope::Cache& cache) {
  const std::string path = TextureNameToPath(textureName);
  std::vector<std::string> candidates;
  auto hereThenTextureFolder = [&candidates](const std::string& name) {
    candidates.push_back(name);
    const std::string folder = kestrin::ProgramDirectory();
    if (!folder.empty()) candidates.push_back(folder + "TEXTURE/" + name);
  };
  if (textureName.find(':') != CString::npos) {
    // A name with a drive is tried as it stands first. A drive of another computer never
    // exists here, so its file name is then looked for where bare names are: beside the
    // document and in the TEXTURE folder.
    candidates.push_back(path);
    const size_t cut = path.find_last_of("/:");
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (!name.empty()) hereThenTextureFolder(name);
  } else {
    hereThenTextureFolder(path);
  }
  Found found;
  std::string firstMissing;
  for (const std::string& candidate : candidates) {
    FileId id;
    std::string file;
    const std::string missing = ExamineFile(candidate, file, id, &cache.folders);
    if (!missing.empty()) {
      if (firstMissing.empty()) firstMissing = missing;
      continue;
    }
    auto [it, added] = cache.files.try_emplace(id);
    TextureLoadScope::Cache::Entry& entry = it->second;
    if (added) {
      // Past the load's total a picture is refused before it is made, with the memory message.
      const TextureAllowance allowance(cache.total > cache.taken ? cache.total - cache.taken : 0);
      entry.ok = DecodeTextureFile(candidate, file, entry.decoded, entry.reason);
      if (entry.ok) cache.taken += PictureCharge(*entry.decoded.image);
    }
    if (entry.ok) {
      found.ok = true;
      found.decoded = entry.decoded;
      return found;
    }
    if (!found.reported) {
      found.reason = entry.reason;
      found.reported = &entry.reported;
    }
  }
  if (!found.reported) {
    found.reason = !firstMissing.empty() ? firstMissing : kestrin::ErrorText(ENOENT);
    found.reported = &cache.unfound[textureName];
  }
  return found;
}

// SearchTexture once for each name of a load.
Found FindTexture(const CString& textureName, TextureLoadScope::Cache& cache) {
  const auto known = cache.names.find(textureName);
  if (known != cache.names.end()) return known->second;
  Found found = SearchTexture(textureName, cache);
  cache.names.emplace(textureName, found);
  return found;
}

}  // namespace

uint64_t TextureLoadTotal() {
  if (const char* setting = std::getenv("KESTRIN_TEXTURE_MEMORY")) {
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(setting, &end, 10);
    if (end != setting && *end == '\0') return bytes;
  }
  // A picture may be held twice, decoded and as the GL driver's texture (a software renderer
  // keeps that in memory too), so a quarter of the memory keeps them to half of it.
  uint64_t total = uint64_t{2} << 30;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) total = std::min<uint64_t>(total, static_cast<uint64_t>(pages) * pageSize / 4);
  return total;
}

std::string TextureReadFailure(const std::string& path, const DibStream& image) {
  FileId id;
  std::string file;
  const std::string missing = ExamineFile(path, file, id);
  return !missing.empty() ? missing : RefusalText(image.m_refusal);
}

// ---- loads that share ----


namespace {
thread_local TextureLoadScope::Cache* g_textureLoads = nullptr;
}  // namespace

TextureLoadScope::TextureLoadScope() {
  if (!g_textureLoads) {
    m_cache = std::make_unique<Cache>();
    g_textureLoads = m_cache.get();
  }
}

TextureLoadScope::~TextureLoadScope() {
  if (m_cache) g_textureLoads = nullptr;
}

std::string TextureFailureMessage(const CString& name, const std::string& reason) {
  std::string message = kestrin::Cp932("テクスチャファイルの読み込みに失敗しました") + "\n" + name;
  if (!reason.empty()) message += "\n" + reason;
  return message;
}

bool CMaterial::LoadTexture() {
  if (m_textureName.empty()) return false;
  TextureLoadScope::Cache single;
  Found found = FindTexture(m_textureName, g_textureLoads ? *g_textureLoads : single);
  m_textureId = 0u;  // the next draw uploads the image under a name of this material's own
  if (found.ok) {
    m_image = std::move(found.decoded.image);
    m_glComponents = found.decoded.components;
    m_glFormat = found.decoded.format;
    return true;
  }
  m_image = std::make_shared<const DibStream>();
  // The name stays, so that saving the document does not lose it; the message names it, once
  // for all the materials of one load that reach the same file.
  if (!*found.reported) {
    *found.reported = true;
    kestrin::CurrentHost().ShowMessage(TextureFailureMessage(m_textureName, found.reason));
  }
  return false;
}

bool CMaterial::ChangeTexture(const CString& name, std::string* reason) {
  if (name.empty()) {
    // No name: the material is drawn without a texture.
    m_textureName.clear();
    m_image.reset();
    m_textureId = 0u;
    return true;
  }
  // Decoded aside first, so that a file that cannot be decoded costs nothing.
  TextureLoadScope::Cache single;
  Found found = FindTexture(name, single);
  if (!found.ok) {
    if (reason) *reason = found.reason;
    return false;
  }
  m_textureName = name;
  m_image = std::move(found.decoded.image);
  m_glComponents = found.decoded.components;
  m_glFormat = found.decoded.format;
  m_textureId = 0u;  // the next draw uploads the new image; the old name is deleted then
  return true;
}
