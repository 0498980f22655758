// A material's derived colours and the finding and decoding of its texture file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/Cp932.h"
#include "platform/ErrorText.h"
#include "platform/Host.h"
#include "scene/Records.h"
#include "scene/Scene.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/JpegEncode.h"
#include "image/DibStream.h"
#include "platform/ProgramFolder.h"

namespace fs = std::filesystem;

namespace {

const char* const kTextureMessage = "テクスチャファイルの読み込みに失敗しました";

// A decoded 2x2 picture as a material holds it.
std::shared_ptr<const DibStream> SmallPicture() {
  auto picture = std::make_shared<DibStream>();
  EXPECT_TRUE(picture->Create(2, 2, 24));
  return picture;
}

class MaterialTexture : public fixtures::TextureFolderTest {
 protected:
  kestrin::RecordingHost m_host;
  kestrin::ScopedHost m_scope{&m_host};
};

}  // namespace

TEST(MaterialColors, DerivedFromTheStoredValues) {
  CMaterial m;
  // The constructor's arrays are those of the defaults.
  EXPECT_FLOAT_EQ(m.m_glDiffuse[0], 0.8f);
  EXPECT_FLOAT_EQ(m.m_glAmbient[1], 0.2f);
  EXPECT_FLOAT_EQ(m.m_glSpecular[3], 1.0f);
  m.m_red = 1, m.m_green = 0.5f, m.m_blue = 0.25f, m.m_opacity = 0.5f;
  m.m_diffuse = 0.5f, m.m_ambient = 0.2f, m.m_emission = 0.1f, m.m_specular = 0.7f;
  m.UpdateGLColors();
  const float diffuse[4] = {0.5f, 0.25f, 0.125f, 0.5f}, ambient[4] = {0.2f, 0.1f, 0.05f, 0.5f};
  const float specular[4] = {0.7f, 0.7f, 0.7f, 0.5f}, emission[4] = {0.1f, 0.05f, 0.025f, 0.5f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(m.m_glDiffuse[i], diffuse[i]);
    EXPECT_FLOAT_EQ(m.m_glAmbient[i], ambient[i]);
    EXPECT_FLOAT_EQ(m.m_glSpecular[i], specular[i]);  // grey, not tinted
    EXPECT_FLOAT_EQ(m.m_glEmission[i], emission[i]);
  }

  CCentigrade scene;
  scene.m_materials.resize(2);
  scene.m_materials[1].m_isRemoved = true;
  scene.m_materials[1].m_red = 0;
  scene.UpdateMaterialColors();
  EXPECT_FLOAT_EQ(scene.m_materials[1].m_glDiffuse[0], 0.0f);  // removed ones too
}

TEST(MaterialCopy, TheCopySharesThePictureButNotTheTextureName) {
  CMaterial a;
  a.m_textureName = "wood.bmp";
  a.m_image = SmallPicture();
  a.m_textureId = 7u;
  CMaterial b;
  b = a;
  EXPECT_EQ(b.m_image.get(), a.m_image.get());  // never changed once decoded, so not copied
  EXPECT_EQ(b.m_textureId, 0u);  // uploads its own, so neither deletes the other's
  EXPECT_EQ(a.m_textureId, 7u);
  // Assigned to itself (through a reference, as real code meets it), it keeps its picture.
  const CMaterial& same = b;
  b = same;
  EXPECT_TRUE(b.m_image);
  TakeOrphanedTextureNames();
}

TEST(MaterialCopy, DroppedTextureNamesAreQueuedForDeletion) {
  TakeOrphanedTextureNames();
  {
    std::vector<CMaterial> materials(1);
    materials[0].m_textureId = 5u;
    materials.resize(8);  // growing moves the materials: the name goes along, not away
    materials[1].m_textureId = 6u;
    materials[1] = materials[2];  // overwritten
  }
  std::vector<unsigned int> names = TakeOrphanedTextureNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<unsigned int>{5, 6}));
  GlTextureName kept(9);
  EXPECT_EQ(kept.Release(), 9u);
  EXPECT_TRUE(TakeOrphanedTextureNames().empty());
}

TEST(MaterialCopy, GrowingTheListMovesImagesAndTextureNamesAlong) {
  TakeOrphanedTextureNames();
  std::vector<CMaterial> materials(1);
  materials[0].m_textureName = "wood.bmp";
  materials[0].m_red = 0.25f;
  materials[0].m_image = SmallPicture();
  materials[0].m_textureId = 5u;
  const DibStream* image = materials[0].m_image.get();
  materials.resize(materials.capacity() + 1);
  // Neither copied nor uploaded again, and nothing to delete.
  EXPECT_EQ(materials[0].m_image.get(), image);
  EXPECT_EQ(materials[0].m_textureId, 5u);
  EXPECT_EQ(materials[0].m_textureName, "wood.bmp");
  EXPECT_FLOAT_EQ(materials[0].m_red, 0.25f);
  EXPECT_TRUE(TakeOrphanedTextureNames().empty());

  // A moved-from material owns nothing; the name a target held is dropped for deletion.
  CMaterial moved = std::move(materials[0]);
  EXPECT_EQ(moved.m_textureId, 5u);
  EXPECT_EQ(moved.m_image.get(), image);
  EXPECT_EQ(materials[0].m_textureId, 0u);
  EXPECT_FALSE(materials[0].m_image);
  CMaterial target;
  target.m_textureId = 6u;
  target = std::move(moved);
  EXPECT_EQ(target.m_textureId, 5u);
  EXPECT_EQ(moved.m_textureId, 0u);
  EXPECT_EQ(TakeOrphanedTextureNames(), std::vector<unsigned int>{6});
  target.m_textureId.Release();
}

TEST_F(MaterialTexture, EmptyNameFailsSilently) {
  CMaterial m;
  EXPECT_FALSE(m.LoadTexture());
  EXPECT_TRUE(m_host.messages.empty());
}

TEST_F(MaterialTexture, LoadsByExtensionIgnoringCaseAndConvertsTo24Bits) {
  ASSERT_TRUE(fixtures::WriteFile("BRICK.BMP", fixtures::SmallBmp()));
  CMaterial m;
  m.m_textureName = "BRICK.BMP";
  ASSERT_TRUE(m.LoadTexture());
  EXPECT_TRUE(m_host.messages.empty());
  EXPECT_EQ(m.m_image->GetBitCount(), 24);  // an 8-bit palette image goes up as BGR
  EXPECT_EQ(m.m_glComponents, 3);
  EXPECT_EQ(m.m_glFormat, kGlBgr);

  fixtures::Bytes tga = fixtures::MakeTga(2, 1, 1, 32, 0, {1, 2, 3, 4});
  ASSERT_TRUE(fixtures::WriteFile("glass.tga", tga));
  m.m_textureName = "glass.tga";
  ASSERT_TRUE(m.LoadTexture());
  EXPECT_EQ(m.m_glComponents, 4);
  EXPECT_EQ(m.m_glFormat, kGlBgra);
}

TEST_F(MaterialTexture, WindowsNamesFindFilesOfOtherCaseAndSeparators) {
  fs::create_directories("Tex/Wood");
  ASSERT_TRUE(fixtures::WriteFile("Tex/Wood/oak.bmp", fixtures::SmallBmp()));
  CMaterial m;
  m.m_textureName = "tex\\WOOD\\Oak.BMP";
  EXPECT_TRUE(m.LoadTexture());
  EXPECT_TRUE(m_host.messages.empty());

  // A CP932 name ("表.bmp": its trail byte is a backslash) names a UTF-8 file.
  ASSERT_TRUE(fixtures::WriteFile("\xE8\xA1\xA8.bmp", fixtures::SmallBmp()));
  m.m_textureName = "\x95\x5C.bmp";
  EXPECT_TRUE(m.LoadTexture());
}

TEST_F(MaterialTexture, FailureSaysWhyOnceAndKeepsTheName) {
  const std::string tooLong = std::string(600, 'd') + ".bmp";  // paths are kept to 511 bytes
  const std::string missing = kestrin::ErrorText(ENOENT);
  const std::string notAPicture = kestrin::Cp932("読み込める形式の画像ではありません。");
  const std::string damaged = kestrin::Cp932("ファイルが壊れているか、途中で切れています。");
  ASSERT_TRUE(fixtures::WriteFile("bad.tga", fixtures::Bytes(10, 0)));
  ASSERT_TRUE(fixtures::WriteFile("photo.jpeg", fixtures::SmallBmp()));
  ASSERT_TRUE(fixtures::WriteFile("noext", fixtures::SmallBmp()));
  ASSERT_TRUE(fixtures::WriteFile("notes.bmp", fixtures::Text("not a picture\n")));
  fixtures::Bytes cut = fixtures::SmallBmp();
  cut.resize(cut.size() - 3);
  ASSERT_TRUE(fixtures::WriteFile("cut.bmp", cut));
  ASSERT_TRUE(fixtures::WriteFile("huge.iff", fixtures::Ilbm(fixtures::Chunk("BMHD", fixtures::Bmhd(16384, 16384, 0, 0)))));
  // Arithmetic-coded in one sequential scan: within the size bounds, past what its scan may cost.
  fixtures::EncodeOptions arithmetic;
  arithmetic.arithmetic = true;
  ASSERT_TRUE(fixtures::WriteFile("costly.jpg", fixtures::EncodePixels(4096, 4096, 1, arithmetic)));
  fs::create_directory("folder.bmp");
  struct Case {
    std::string name, reason;
  };
  const Case cases[] = {
      {"C:\\textures\\a.bmp", missing},
      {"missing.bmp", missing},
      {"photo.jpeg", notAPicture},  // an extension no reader takes
      {"noext", notAPicture},
      {"notes.bmp", notAPicture},  // not what its extension says
      {"bad.tga", damaged},
      {"cut.bmp", damaged},
      {"folder.bmp", kestrin::ErrorText(EISDIR)},
      {"huge.iff", kestrin::Cp932("画像が大きすぎます（幅と高さは 16384 ピクセルまで、全体で 8192 × 8192 ピクセルまでです）。")},
      // Within the size bounds: the too-large text would be untrue.
      {"costly.jpg", kestrin::Cp932("画像の展開に時間がかかりすぎるため、読み込みません（算術符号化の JPEG 画像は、"
                                    "ハフマン符号化で保存し直すと読み込めます）。")},
      {tooLong, kestrin::ErrorText(ENAMETOOLONG)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 40));
    m_host.messages.clear();
    CMaterial m;
    m.m_textureName = c.name;
    EXPECT_FALSE(m.LoadTexture());
    ASSERT_EQ(m_host.messages.size(), 1u);
    // The fixed text first, the name, then why on a line of its own.
    EXPECT_EQ(m_host.messages[0], kestrin::Cp932(kTextureMessage) + "\n" + c.name + "\n" + c.reason);
    EXPECT_EQ(m.m_textureName, c.name);  // kept, so that saving does not lose it
    ASSERT_TRUE(m.m_image);
    EXPECT_TRUE(m.m_image->IsEmpty());
    // Choosing the file in the material panel gives the same reason and changes nothing.
    std::string reason;
    CMaterial chosen;
    EXPECT_FALSE(chosen.ChangeTexture(c.name, &reason));
    EXPECT_EQ(reason, c.reason);
    EXPECT_TRUE(chosen.m_textureName.empty());
  }
}

TEST_F(MaterialTexture, BareNamesAreTriedInTheTextureFolderBesideTheProgram) {
  fs::path folder = fs::path(kestrin::ProgramDirectory()) / "TEXTURE";
  bool made = fs::create_directories(folder);
  std::string name = "kestrin-test-" + std::to_string(getpid()) + ".bmp";
  ASSERT_TRUE(fixtures::WriteFile((folder / name).string(), fixtures::SmallBmp()));
  CMaterial m;
  m.m_textureName = name;
  EXPECT_TRUE(m.LoadTexture());
  // A name with another computer's drive finds its file name there too.
  m.m_textureName = "D:\\maps\\" + name;
  EXPECT_TRUE(m.LoadTexture());
  fs::remove(folder / name);
  if (made) fs::remove(folder);
}

TEST_F(MaterialTexture, DrivePathsFallBackToTheirFileNameBesideTheDocument) {
  ASSERT_TRUE(fixtures::WriteFile("skin.bmp", fixtures::SmallBmp()));
  CMaterial m;
  m.m_textureName = "C:\\Users\\someone\\tex\\Skin.BMP";
  EXPECT_TRUE(m.LoadTexture());
  EXPECT_TRUE(m_host.messages.empty());
  m.m_textureName = "C:Skin.bmp";
  EXPECT_TRUE(m.LoadTexture());
  m.m_textureName = "C:\\tex\\";  // no file name at all
  EXPECT_FALSE(m.LoadTexture());
}

TEST_F(MaterialTexture, ALoadThatFailsAfterASuccessDropsTheOldImage) {
  ASSERT_TRUE(fixtures::WriteFile("a.bmp", fixtures::SmallBmp()));
  CMaterial m;
  m.m_textureName = "a.bmp";
  ASSERT_TRUE(m.LoadTexture());
  m.m_textureId = 3u;  // as if uploaded
  m.m_textureName = "b.bmp";
  EXPECT_FALSE(m.LoadTexture());
  EXPECT_EQ(m.m_textureId, 0u);  // the old texture is not drawn for the new name
  EXPECT_TRUE(m.m_image->IsEmpty());
  EXPECT_EQ(TakeOrphanedTextureNames(), (std::vector<unsigned int>{3}));
}
