// Material GL state and texture uploads, read back from the texture GL made.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <vector>

#include "scene/Records.h"
#include "scene/Scene.h"
#include "tests/support/ImageFixtures.h"
#include "viewport/MaterialGL.h"
#include "image/DibStream.h"

namespace {

// The bound texture's level 0 as RGBA, first row first (GL's row 0 is the picture's bottom).
std::vector<uint8_t> ReadBoundTexture(int& width, int& height, int& internalFormat) {
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// The image's RGBA rows bottom first, as GL should hold them.
std::vector<uint8_t> BottomFirst(const DibStream& image) {
  std::vector<uint8_t> top = image.ToRgba();
  size_t row = static_cast<size_t>(image.GetWidth()) * 4;
  std::vector<uint8_t> out;
  for (int y = image.GetAbsHeight() - 1; y >= 0; --y) out.insert(out.end(), top.begin() + y * row, top.begin() + (y + 1) * row);
  return out;
}

bool IsRgb(int format) { return format == 3 || format == GL_RGB || format == GL_RGB8; }
bool IsRgba(int format) { return format == 4 || format == GL_RGBA || format == GL_RGBA8; }

CMaterial WithImage(DibStream image) {
  CMaterial m;
  m.m_textureName = "made.bmp";
  m.m_image = std::make_unique<DibStream>(std::move(image));
  return m;
}

}  // namespace

TEST(MaterialGL, PaletteBmpUploadsAsThreeComponentBgr) {
  fixtures::BmpSpec s;
  s.width = 3, s.height = 2, s.bits = 8, s.colorsUsed = 3;
  s.table = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
  s.pixels = {0, 1, 2, 0, 2, 1, 0, 0};
  fixtures::Bytes file = fixtures::MakeBmp(s);
  DibStream image;
  ASSERT_TRUE(ReadBmpMemory(file.data(), file.size(), image));
  ASSERT_TRUE(image.ConvertTo24Bit());
  CMaterial m = WithImage(image);
  m.ApplyGL();
  ASSERT_NE(m.m_textureId, 0u);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<unsigned>(bound), m.m_textureId);
  int w, h, format;
  std::vector<uint8_t> pixels = ReadBoundTexture(w, h, format);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_TRUE(IsRgb(format)) << format;
  EXPECT_EQ(pixels, BottomFirst(image));
  m.ReleaseGL();
  EXPECT_EQ(m.m_textureId, 0u);
}

TEST(MaterialGL, ThirtyTwoBitTgaUploadsAsFourComponentBgraWithStraightAlpha) {
  fixtures::Bytes file = fixtures::MakeTga(2, 2, 1, 32, 0x20, {0, 0, 255, 255, 0, 255, 0, 64});
  DibStream image;
  ASSERT_TRUE(ReadTgaMemory(file.data(), file.size(), image));
  CMaterial m = WithImage(image);
  m.m_glComponents = 4;
  m.m_glFormat = kGlBgra;
  m.ApplyGL();
  int w, h, format;
  std::vector<uint8_t> pixels = ReadBoundTexture(w, h, format);
  EXPECT_TRUE(IsRgba(format)) << format;
  EXPECT_EQ(pixels, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 64}));
  m.ReleaseGL();
}

TEST(MaterialGL, OddWidthsAndTopDownImagesUploadWithoutShear) {
  // 101 pixels of 24 bits: rows padded to 304 bytes. Top-down, so the upload reverses rows.
  DibStream image;
  ASSERT_TRUE(image.Create(101, -3, 24));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 101; ++x) {
      uint8_t* p = image.GetScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y * 50), p[2] = static_cast<uint8_t>(200 - x);
    }
  }
  EXPECT_EQ(image.GetStride(), 304u);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // whatever the state, the upload sets its own
  CMaterial m = WithImage(image);
  m.ApplyGL();
  int w, h, format;
  std::vector<uint8_t> pixels = ReadBoundTexture(w, h, format);
  EXPECT_EQ(w, 101);
  EXPECT_EQ(pixels, BottomFirst(image));
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 1);  // restored
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  m.ReleaseGL();
}

TEST(MaterialGL, StateFollowsTheMaterial) {
  CMaterial m;
  m.m_power = 100;
  m.m_red = 1, m.m_green = 0, m.m_blue = 0;
  m.UpdateGLColors();
  m.ApplyGL();
  GLfloat diffuse[4], shininess = 0;
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_FLOAT_EQ(diffuse[0], 1.0f);
  EXPECT_FLOAT_EQ(diffuse[1], 0.0f);
  EXPECT_FLOAT_EQ(shininess, 100.0f);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));  // no texture name
  // GL takes shininess 0..128 only: a value from a file beyond it is sent at the bound.
  for (const auto& [power, sent] : {std::pair{200.0f, 128.0f}, std::pair{128.5f, 128.0f}, std::pair{-5.0f, 0.0f}}) {
    m.m_power = power;
    m.ApplyGL();
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(shininess, sent) << power;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << power;
  }

  // A name whose file failed to load keeps the name but draws untextured.
  m.m_textureName = "missing.bmp";
  m.m_image = std::make_unique<DibStream>();
  m.ApplyGL();
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(m.m_textureId, 0u);
}

TEST(MaterialGL, MaterialsShowingOnePictureShareOneTextureUntilTheLastLetsGo) {
  DibStream image;
  ASSERT_TRUE(image.Create(2, 2, 24));
  CCentigrade scene;
  scene.m_materials.assign(1, WithImage(image));
  scene.m_materials[0].ApplyGL();
  GLuint first = scene.m_materials[0].m_textureId;
  ASSERT_NE(first, 0u);
  // Copies, and materials of one load naming one file, hold the same picture: one upload.
  scene.m_materials.push_back(scene.m_materials[0]);
  scene.m_materials.push_back(scene.m_materials[0]);
  for (CMaterial& m : scene.m_materials) m.ApplyGL();
  for (const CMaterial& m : scene.m_materials) EXPECT_EQ(m.m_textureId, first);
  // Another picture of the same pixels is a texture of its own.
  scene.m_materials.push_back(WithImage(image));
  scene.m_materials.back().ApplyGL();
  const GLuint other = scene.m_materials.back().m_textureId;
  EXPECT_NE(other, first);
  // A material that lets go leaves the texture to those still showing it.
  scene.m_materials[0].m_textureName.clear();
  scene.m_materials[0].m_textureId = 0u;
  scene.m_materials[1].m_textureId = 0u;
  scene.m_materials[0].ApplyGL();
  EXPECT_TRUE(glIsTexture(first));
  scene.m_materials[2].ApplyGL();
  EXPECT_EQ(scene.m_materials[2].m_textureId, first);
  // The one that let go and draws again takes its share back rather than uploading again.
  scene.m_materials[1].ApplyGL();
  EXPECT_EQ(scene.m_materials[1].m_textureId, first);
  ReleaseMaterialTextures(scene);
  EXPECT_FALSE(glIsTexture(first));
  EXPECT_FALSE(glIsTexture(other));
  for (const CMaterial& m : scene.m_materials) EXPECT_EQ(m.m_textureId, 0u);
}
