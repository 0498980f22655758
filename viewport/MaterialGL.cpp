// A material's GL state: lighting colours, and its texture, uploaded on first use while a
// context is current. Materials showing one picture share the texture made from it.
#include <GL/gl.h>

#include <QOpenGLContext>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "scene/Records.h"
#include "scene/Scene.h"
#include "viewport/MaterialGL.h"
#include "image/DibStream.h"

#ifndef GL_BGR
#define GL_BGR 0x80E0
#endif
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace {

// Materials showing one decoded picture share the texture made from it: one upload a picture,
// not one a material (each is another 256 MiB for a picture of 8192 x 8192). A material still
// holds its name as its own; a name is deleted only when the last material holding it drops
// it, so that none deletes a name under another.
struct UploadedPicture {
  const QOpenGLContext* context;
  std::weak_ptr<const DibStream> image;
  GLuint name;
  int holders;
  int components;  // as the upload gave them to GL
  unsigned int format;
};

std::vector<UploadedPicture>& UploadedPictures() {
  static std::vector<UploadedPicture> pictures;
  return pictures;
}

UploadedPicture* FindUploaded(GLuint name) {
  for (UploadedPicture& picture : UploadedPictures()) {
    if (picture.name == name) return &picture;
  }
  return nullptr;
}

// Whether a name one material dropped is free to delete: no other material holds it.
bool LastHolderDropped(GLuint name) {
  UploadedPicture* picture = FindUploaded(name);
  if (picture && --picture->holders > 0) return false;
  if (picture) {
    std::vector<UploadedPicture>& pictures = UploadedPictures();
    pictures.erase(pictures.begin() + (picture - pictures.data()));
  }
  return true;
}

void DeleteOrphanedTextures() {
  std::vector<unsigned int> names = TakeOrphanedTextureNames();
  names.erase(std::remove_if(names.begin(), names.end(), [](GLuint name) { return !LastHolderDropped(name); }),
              names.end());
  if (!names.empty()) glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
}

// The texture another material made of this picture in the current context, held once more.
const UploadedPicture* ShareUploadedTexture(const CMaterial& material) {
  const QOpenGLContext* context = QOpenGLContext::currentContext();
  for (UploadedPicture& picture : UploadedPictures()) {
    const bool samePicture =
        !picture.image.owner_before(material.m_image) && !material.m_image.owner_before(picture.image);
    if (picture.context == context && samePicture && !picture.image.expired()) {
      ++picture.holders;
      return &picture;
    }
  }
  return nullptr;
}

// Uploads the material's image. GL's first row is the bottom of the picture, so a top-down
// image goes up with its rows reversed. Rows are padded to 4 bytes, which the unpack
// alignment is set to for the call (odd widths would shear otherwise).
GLuint UploadTexture(CMaterial& material) {
  // The decoded picture may be shared; one not yet in an uploadable format is converted aside.
  DibStream converted;
  const DibStream* source = material.m_image.get();
  if (source->GetBitCount() != 24 && source->GetBitCount() != 32) {
    converted = *source;
    if (!converted.ConvertTo24Bit()) return 0;
    source = &converted;
  }
  const DibStream& image = *source;
  // A picture GL cannot take would leave the texture undefined: draw untextured instead.
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (largest > 0 && (image.GetWidth() > largest || image.GetAbsHeight() > largest)) return 0;
  bool alpha = image.GetBitCount() == 32;
  material.m_glComponents = alpha ? 4 : 3;
  material.m_glFormat = alpha ? kGlBgra : kGlBgr;
  int width = image.GetWidth();
  int height = image.GetAbsHeight();
  size_t stride = image.GetStride();
  const uint8_t* pixels = image.m_bits.data();
  std::vector<uint8_t> bottomUp;
  if (image.IsTopDown()) {
    bottomUp.resize(stride * height);
    for (int row = 0; row < height; ++row) {
      std::memcpy(bottomUp.data() + row * stride, image.GetScanLine(height - 1 - row), stride);
    }
    pixels = bottomUp.data();
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return 0;
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  GLint alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
  glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
  glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, material.m_glComponents, width, height, 0, alpha ? GL_BGRA : GL_BGR,
               GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
  return name;
}

}  // namespace

void CMaterial::ApplyGL() {
  if (!QOpenGLContext::currentContext()) return;
  DeleteOrphanedTextures();
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m_glDiffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m_glAmbient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m_glSpecular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, m_glEmission);
  // GL refuses shininess outside 0..128.
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m_power, 0.0f, 128.0f));
  if (!m_textureName.empty() && m_textureId == 0u && m_image && m_image->HasPixels()) {
    if (const UploadedPicture* shared = ShareUploadedTexture(*this)) {
      m_glComponents = shared->components;
      m_glFormat = shared->format;
      m_textureId = shared->name;
    } else if (const GLuint name = UploadTexture(*this)) {
      m_textureId = name;
      UploadedPictures().push_back(
          {QOpenGLContext::currentContext(), m_image, name, 1, m_glComponents, m_glFormat});
    }
  }
  // A name whose file did not load stays in the material, but draws untextured.
  if (m_textureName.empty() || m_textureId == 0u) {
    glDisable(GL_TEXTURE_2D);
  } else {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_textureId);
  }
}

void CMaterial::ReleaseGL() {
  GLuint name = m_textureId.Release();
  if (name != 0 && LastHolderDropped(name) && QOpenGLContext::currentContext()) glDeleteTextures(1, &name);
}

void ReleaseMaterialTextures(CCentigrade& scene) {
  for (CMaterial& material : scene.m_materials) material.ReleaseGL();
  if (QOpenGLContext::currentContext()) DeleteOrphanedTextures();
}

void ForgetMaterialTextures(CCentigrade& scene) {
  UploadedPictures().clear();
  for (CMaterial& material : scene.m_materials) material.m_textureId.Release();
  TakeOrphanedTextureNames();
}
