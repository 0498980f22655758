// A material's derived colours and the finding and decoding of its texture file. No GL here:
// the view uploads the decoded image when it next draws (viewport/MaterialGL.cpp).
#include <new>
#include <string>
#include <vector>

#include "exchange/PathHelpers.h"
#include "platform/Cp932.h"
#include "platform/Host.h"
#include "scene/Records.h"
#include "scene/Scene.h"
#include "image/DibStream.h"
#include "image/ProgramFolder.h"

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

CMaterial GetMaterialByRow(int row) {
  int index = theScene.MaterialIndexFromRow(row);
  if (index >= 0 && index < static_cast<int>(theScene.m_materials.size())) return theScene.m_materials[index];
  return CMaterial();
}

// ---- finding the file ----

namespace {

// Longest path the texture search builds, as the names were kept in 512-byte buffers.
constexpr size_t kMaxTexturePath = 511;

std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

}  // namespace

namespace {

// A scene's texture name (CP932, Windows separators) as a path of this system.
std::string TextureNameToPath(const CString& name) {
  std::string path = kestrin::Cp932ToUtf8(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace

bool ReadTextureImage(const std::string& path, DibStream& image) {
  std::string extension;
  ExtractFileExtension(extension, path, PathText::Utf8);
  extension = AsciiLower(extension);
  std::string file = kestrin::ResolvePathIgnoringCase(path);
  bool ok = false;
  // A picture too large for the memory there is fails like a damaged file.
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
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) image.Free();
  return ok;
}

bool CMaterial::LoadTextureFile(const std::string& path) {
  if (path.size() > kMaxTexturePath) return false;
  if (!m_image) m_image = std::make_unique<DibStream>();
  DibStream& image = *m_image;
  bool ok = ReadTextureImage(path, image);
  if (!ok) {
    image.Free();
    return false;
  }
  if (image.GetBitCount() == 32) {
    m_glComponents = 4;
    m_glFormat = kGlBgra;
  } else {
    bool converted = false;
    try {
      converted = image.ConvertTo24Bit();
    } catch (const std::bad_alloc&) {
    }
    if (!converted) {
      image.Free();
      return false;
    }
    m_glComponents = 3;
    m_glFormat = kGlBgr;
  }
  // The next draw uploads the new image under a new name; the old name is deleted then.
  m_textureId = 0u;
  return true;
}

namespace {

// Looks for the material's texture file where names are found (as it stands, beside the
// document, in the TEXTURE folder) and decodes it into a fresh image. Shows nothing.
bool FindTexture(CMaterial& material) {
  material.m_image = std::make_unique<DibStream>();
  material.m_textureId = 0u;
  std::string path = TextureNameToPath(material.m_textureName);
  auto tryHereThenTextureFolder = [&material](const std::string& name) {
    if (material.LoadTextureFile(name)) return true;
    const std::string folder = kestrin::ProgramDirectory();
    return !folder.empty() && material.LoadTextureFile(folder + "TEXTURE/" + name);
  };
  if (material.m_textureName.find(':') != CString::npos) {
    // A name with a drive is tried as it stands first. A drive of another computer never
    // exists here, so its file name is then looked for where bare names are: beside the
    // document and in the TEXTURE folder.
    if (material.LoadTextureFile(path)) return true;
    const size_t cut = path.find_last_of("/:");
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    return !name.empty() && tryHereThenTextureFolder(name);
  }
  return tryHereThenTextureFolder(path);
}

}  // namespace

bool CMaterial::LoadTexture() {
  if (m_textureName.empty()) return false;
  const bool ok = FindTexture(*this);
  if (!ok) {
    // The name stays, so that saving the document does not lose it; the message names it.
    kestrin::CurrentHost().ShowMessage(kestrin::Cp932("テクスチャファイルの読み込みに失敗しました") + "\n" +
                                       m_textureName);
  }
  return ok;
}

bool CMaterial::ChangeTexture(const CString& name) {
  if (name.empty()) {
    // No name: the material is drawn without a texture.
    m_textureName.clear();
    m_image.reset();
    m_textureId = 0u;
    return true;
  }
  // Tried on a scratch material, so that a file that cannot be decoded costs nothing.
  CMaterial trial;
  trial.m_textureName = name;
  if (!FindTexture(trial)) return false;
  m_textureName = name;
  m_image = std::move(trial.m_image);
  m_glComponents = trial.m_glComponents;
  m_glFormat = trial.m_glFormat;
  m_textureId = 0u;  // the next draw uploads the new image; the old name is deleted then
  return true;
}
