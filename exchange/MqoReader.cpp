#include "exchange/MqoReader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include <sys/types.h>

#include "exchange/PathHelpers.h"
#include "platform/Cp932.h"
#include "platform/Host.h"
#include "scene/StepLog.h"

namespace {

// A failure inside the reader; caught only by LoaderMQO::Load.
struct MqoFailure {
  int code;
};

[[noreturn]] void Fail(int code) { throw MqoFailure{code}; }

// Reads lines with the C library's own line reader, which finds the line end inside its
// buffer instead of taking the file one character at a time. The stream position stays the
// file's, so a data block is skipped with fseek.
class MqoLineReader : public AsciiFileString {
 public:
  explicit MqoLineReader(std::FILE* file) : AsciiFileString(file) {}
  ~MqoLineReader() override { std::free(m_buffer); }

  int ReadLine() override {
    if (!m_file) return m_count = -1;
    ssize_t length = ::getline(&m_buffer, &m_size, m_file);
    if (length < 0) return m_count = -1;
    return Separate(std::string_view(m_buffer, static_cast<size_t>(length)));
  }

 private:
  char* m_buffer = nullptr;
  size_t m_size = 0;
};

int ClampToIntRange(long long value) {
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

LoaderMQO::LoaderMQO(CCentigrade* scene, std::FILE* file)
    : m_scene(scene), m_file(file), m_tokenizer(std::make_unique<MqoLineReader>(file)) {
  if (m_scene) m_materialBase = static_cast<int>(m_scene->m_materials.size());
  // The bytes left in the file bound the length of a data block.
  if (file) {
    long here = std::ftell(file);
    if (here >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
      long end = std::ftell(file);
      if (end >= 0) m_fileSize = end;
      std::fseek(file, here, SEEK_SET);
    }
  }
}

LoaderMQO::~LoaderMQO() = default;

int LoaderMQO::Load() {
  try {
    ReadHeader();
    ReadChunks();
  } catch (const MqoFailure& failure) {
    return failure.code;
  }
  return MQO_OK;
}

int LoaderMQO::ReadLine() { return m_tokenizer->ReadLine(); }

void LoaderMQO::ReadHeader() {
  const AsciiFileString& t = *m_tokenizer;
  int count = ReadLine();
  if (count < 2 || !t.TokenEquals(0, "Metasequoia") || !t.TokenEquals(1, "Document")) Fail(MQO_ERR_NOT_MQO);
  count = ReadLine();
  if (count < 4 || !t.TokenEquals(0, "Format") || !t.TokenEquals(1, "Text") || !t.TokenEquals(2, "Ver") ||
      !(t.GetTokenAsDouble(3) >= 1.0)) {
    Fail(MQO_ERR_VERSION);
  }
}

void LoaderMQO::ReadChunks() {
  const AsciiFileString& t = *m_tokenizer;
  for (;;) {
    const int count = ReadLine();
    if (count < 0) return;  // the physical end of the file ends the reading with success
    if (count == 0) continue;
    if (count >= 2 && t.TokenEquals(0, "Material")) {
      if (!t.TokenEquals(count - 1, "{")) Fail(MQO_ERR_SYNTAX);
      ReadMaterialChunk();
    } else if (count >= 2 && t.TokenEquals(0, "Object")) {
      if (!t.TokenEquals(count - 1, "{")) Fail(MQO_ERR_SYNTAX);
      CModel model;
      if (count >= 3) model.m_name = t.GetToken(1);
      m_scene->m_models.push_back(std::move(model));
      ReadObjectChunk(m_scene->m_models.size() - 1);
    } else {
      SkipChunk(count);
    }
  }
}

// ---- skipping ----

bool LoaderMQO::EndsWithDataBlock(int count) const {
  const AsciiFileString& t = *m_tokenizer;
  return count >= 3 && t.TokenEquals(count - 3, "[") && t.TokenEquals(count - 1, "]");
}

void LoaderMQO::SkipChunk(int count) {
  const AsciiFileString& t = *m_tokenizer;
  if (count >= 1 && t.TokenEquals(count - 1, "{")) {
    int depth = 1;
    while (depth > 0) {
      const int c = ReadLine();
      if (c < 0) Fail(MQO_ERR_EOF);
      if (c == 0) continue;
      // Only the last token of a line counts.
      if (t.TokenEquals(c - 1, "{")) {
        ++depth;
      } else if (t.TokenEquals(c - 1, "}")) {
        --depth;
      } else if (EndsWithDataBlock(c)) {
        SkipBinaryBlock(c);
      }
    }
  } else if (EndsWithDataBlock(count)) {
    SkipBinaryBlock(count);
  }
}

void LoaderMQO::SkipBinaryBlock(int count) {
  const long long length = m_tokenizer->GetTokenAsInt(count - 2);
  if (length < 0) Fail(MQO_ERR_SYNTAX);
  const long start = std::ftell(m_file);
  if (start < 0) Fail(MQO_ERR_SYNTAX);
  // A block that runs past the end of the file is as malformed as one of negative length.
  if (m_fileSize >= 0 && length > m_fileSize - start) Fail(MQO_ERR_SYNTAX);
  if (std::fseek(m_file, static_cast<long>(length), SEEK_CUR) != 0) Fail(MQO_ERR_SYNTAX);
  const long end = std::ftell(m_file);
  if (end < 0 || end - start != length) Fail(MQO_ERR_SYNTAX);
}

// ---- materials ----

void LoaderMQO::ReadMaterialChunk() {
  const AsciiFileString& t = *m_tokenizer;
  for (;;) {
    const int count = ReadLine();
    if (count < 0) Fail(MQO_ERR_EOF);
    if (count == 0) continue;
    if (t.TokenEquals(0, "}")) return;
    // Appended first and filled in place, so that a decoded texture is never copied.
    m_scene->m_materials.emplace_back();
    ReadMaterialLine(m_scene->m_materials.back());
  }
}

namespace {

enum class MaterialKey { Shader, Ignored, Color, Diffuse, Ambient, Emission, Specular, Power, Texture, AlphaPlane, Bump };

struct MaterialAttribute {
  const char* keyword;
  int tokens;  // the keyword, "(", the values and ")"
  MaterialKey key;
};

constexpr MaterialAttribute kMaterialAttributes[] = {
    {"shader", 4, MaterialKey::Shader},    {"dbls", 4, MaterialKey::Ignored},
    {"uid", 4, MaterialKey::Ignored},      {"col", 7, MaterialKey::Color},
    {"dif", 4, MaterialKey::Diffuse},      {"amb", 4, MaterialKey::Ambient},
    {"emi", 4, MaterialKey::Emission},     {"spc", 4, MaterialKey::Specular},
    {"power", 4, MaterialKey::Power},      {"tex", 4, MaterialKey::Texture},
    {"aplane", 4, MaterialKey::AlphaPlane}, {"bump", 4, MaterialKey::Bump},
};

}  // namespace

void LoaderMQO::ReadMaterialLine(CMaterial& material) {
  const AsciiFileString& t = *m_tokenizer;
  const int count = t.GetCount();
  material.m_name = t.GetToken(0);
  int p = 1;
  while (p < count) {
    const MaterialAttribute* attribute = nullptr;
    for (const MaterialAttribute& a : kMaterialAttributes) {
      if (t.TokenEquals(p, a.keyword) && p + a.tokens <= count) {
        attribute = &a;
        break;
      }
    }
    if (!attribute) {
      // An attribute the table does not know: skip it whole, up to its ")".
      if (!t.TokenEquals(p + 1, "(")) return;
      int close = p + 2;
      while (close < count && !t.TokenEquals(close, ")")) ++close;
      if (close >= count) return;
      p = close + 1;
      continue;
    }
    if (!t.TokenEquals(p + 1, "(") || !t.TokenEquals(p + attribute->tokens - 1, ")")) return;
    const int v = p + 2;
    switch (attribute->key) {
      case MaterialKey::Shader: material.m_shader = t.GetTokenAsInt(v); break;
      case MaterialKey::Ignored: break;
      case MaterialKey::Color:
        material.m_red = t.GetTokenAsFloat(v);
        material.m_green = t.GetTokenAsFloat(v + 1);
        material.m_blue = t.GetTokenAsFloat(v + 2);
        material.m_opacity = t.GetTokenAsFloat(v + 3);
        break;
      case MaterialKey::Diffuse: material.m_diffuse = t.GetTokenAsFloat(v); break;
      case MaterialKey::Ambient: material.m_ambient = t.GetTokenAsFloat(v); break;
      case MaterialKey::Emission: material.m_emission = t.GetTokenAsFloat(v); break;
      case MaterialKey::Specular: material.m_specular = t.GetTokenAsFloat(v); break;
      case MaterialKey::Power: material.m_power = t.GetTokenAsFloat(v); break;
      case MaterialKey::Texture:
        material.SetTextureName(t.GetToken(v));
        material.LoadTexture();
        break;
      case MaterialKey::AlphaPlane: material.m_alphaPlaneName = t.GetToken(v); break;
      case MaterialKey::Bump: material.m_bumpName = t.GetToken(v); break;
    }
    p += attribute->tokens;
  }
}

// ---- objects ----

void LoaderMQO::ReadObjectChunk(size_t index) {
  const AsciiFileString& t = *m_tokenizer;
  int visible = 15, locking = 0;
  for (;;) {
    const int count = ReadLine();
    if (count < 0) Fail(MQO_ERR_EOF);
    if (t.TokenEquals(0, "}")) break;
    CModel& model = m_scene->m_models[index];
    if (count >= 2 && t.TokenEquals(0, "patch")) {
      model.m_subdivisionLevel = t.GetTokenAsInt(1);
    } else if (count >= 2 && t.TokenEquals(0, "segment")) {
      if (model.m_subdivisionLevel > 0) {
        const int segment = t.GetTokenAsInt(1);
        if (segment == 1) {
          model.m_subdivisionLevel = 2;
        } else if (segment == 2) {
          model.m_subdivisionLevel = 4;
        } else if (segment != 0) {
          model.m_subdivisionLevel = 8;
        }
      }
    } else if (count >= 2 && t.TokenEquals(0, "visible")) {
      visible = t.GetTokenAsInt(1);
    } else if (count >= 2 && t.TokenEquals(0, "locking")) {
      locking = t.GetTokenAsInt(1);
    } else if (count >= 2 && t.TokenEquals(0, "facet")) {
      model.m_smoothingAngle = t.GetTokenAsFloat(1);
    } else if (count >= 2 && t.TokenEquals(0, "mirror_axis")) {
      model.m_mirrorAxis = t.GetTokenAsInt(1);
    } else if (count >= 3 && t.TokenEquals(0, "vertex")) {
      if (!t.TokenEquals(count - 1, "{")) Fail(MQO_ERR_SYNTAX);
      ReadVertexChunk(index);
    } else if (count >= 2 && t.TokenEquals(0, "face")) {
      if (!t.TokenEquals(count - 1, "{")) Fail(MQO_ERR_SYNTAX);
      ReadFaceChunk(index);
    } else {
      SkipChunk(count);
    }
  }
  static constexpr int kStates[2][2] = {{3, 2}, {0, 1}};  // [visible][locked]
  m_scene->m_models[index].m_state = kStates[visible != 0][locking != 0];
}

void LoaderMQO::ReadVertexChunk(size_t index) {
  const AsciiFileString& t = *m_tokenizer;
  std::vector<CVector>& vertices = m_scene->m_models[index].m_vertices;
  for (;;) {
    const int count = ReadLine();
    if (count < 0) Fail(MQO_ERR_EOF);
    if (t.TokenEquals(0, "}")) return;
    if (count >= 3) vertices.emplace_back(t.GetTokenAsFloat(0), t.GetTokenAsFloat(1), t.GetTokenAsFloat(2));
  }
}

void LoaderMQO::ReadFaceChunk(size_t index) {
  const AsciiFileString& t = *m_tokenizer;
  CModel& model = m_scene->m_models[index];
  for (;;) {
    const int count = ReadLine();
    if (count < 0) Fail(MQO_ERR_EOF);
    if (count == 0) continue;
    if (t.TokenEquals(0, "}")) return;
    ReadFaceLine(model);
  }
}

void LoaderMQO::ReadFaceLine(CModel& model) {
  const AsciiFileString& t = *m_tokenizer;
  const long long count = t.GetCount();
  const long long n = t.GetTokenAsInt(0);
  if (!t.TokenEquals(1, "V")) Fail(MQO_ERR_SYNTAX);
  if (n < 0) return;  // a negative corner count would point before the line
  if (count < n + 4) Fail(MQO_ERR_SYNTAX);
  if (!t.TokenEquals(2, "(") || !t.TokenEquals(static_cast<int>(n + 3), ")")) return;
  const int corners = static_cast<int>(n);

  long long p = n + 4;
  long long material = m_materialBase;
  if (t.TokenEquals(static_cast<int>(p), "M") && count >= p + 4) {
    if (!t.TokenEquals(static_cast<int>(p + 1), "(") || !t.TokenEquals(static_cast<int>(p + 3), ")")) return;
    material = static_cast<long long>(t.GetTokenAsInt(static_cast<int>(p + 2))) + m_materialBase;
    p += 4;
  }
  if (t.TokenEquals(static_cast<int>(p), "UID") && count >= p + 4) {
    if (!t.TokenEquals(static_cast<int>(p + 1), "(") || !t.TokenEquals(static_cast<int>(p + 3), ")")) return;
    p += 4;
  }
  std::vector<CUV> uvs(static_cast<size_t>(corners));
  if (t.TokenEquals(static_cast<int>(p), "UV") && count >= p + 2 * n + 3) {
    if (!t.TokenEquals(static_cast<int>(p + 1), "(") || !t.TokenEquals(static_cast<int>(p + 2 * n + 2), ")")) return;
    for (int j = 0; j < corners; ++j) {
      const int u = static_cast<int>(p + 2 + 2 * j);
      uvs[j] = CUV(t.GetTokenAsFloat(u), t.GetTokenAsFloat(u + 1));
    }
  }
  // Faces of fewer than two corners have no place in a model.
  if (corners < 2) return;

  auto append = [&](std::initializer_list<int> which) {
    CFace face(ClampToIntRange(material));
    face.m_vertices.reserve(which.size());
    face.m_uvs.reserve(which.size());
    for (int j : which) {
      face.AddVertex(t.GetTokenAsInt(3 + j));
      face.m_uvs.push_back(uvs[j]);
    }
    model.m_faces.push_back(std::move(face));
  };
  if (corners == 2) {
    append({0, 1});
  } else if (corners == 3) {
    append({0, 1, 2});
  } else if (corners == 4) {
    append({0, 1, 2, 3});
  } else {
    // A polygon of more corners becomes a fan of triangles on its first corner.
    for (int j = 1; j + 1 < corners; ++j) append({0, j, j + 1});
  }
}

// ---- the import ----

namespace {

// Faces whose corners are not in their model's vertex list are dropped; a material index
// that names none of the file's materials falls back to the file's first material (or the
// scene's first, when the file brought none).
void CheckNewModels(CCentigrade& scene, size_t firstModel, int materialBase) {
  const int materials = static_cast<int>(scene.m_materials.size());
  const int fallback = materialBase < materials ? materialBase : 0;
  for (size_t m = firstModel; m < scene.m_models.size(); ++m) {
    CModel& model = scene.m_models[m];
    const long long vertices = static_cast<long long>(model.m_vertices.size());
    std::erase_if(model.m_faces, [&](const CFace& face) {
      for (int v : face.m_vertices)
        if (v < 0 || v >= vertices) return true;
      return false;
    });
    for (CFace& face : model.m_faces)
      if (face.m_material < materialBase || face.m_material >= materials) face.m_material = fallback;
  }
}

}  // namespace

int ImportMqoStream(CCentigrade& scene, std::FILE* file) {
  const size_t modelsBefore = scene.m_models.size();
  int code;
  int materialBase;
  {
    LoaderMQO loader(&scene, file);
    materialBase = loader.m_materialBase;
    code = loader.Load();
  }
  if (scene.m_materials.empty()) scene.m_materials.emplace_back();
  CheckNewModels(scene, modelsBefore, materialBase);
  scene.UpdateMaterialColors();
  scene.MakeModelNamesUnique();
  scene.MakeMaterialNamesUnique();
  // A file without objects leaves the current model where it was.
  if (scene.m_models.size() > modelsBefore) scene.m_currentModel = static_cast<int>(scene.m_models.size()) - 1;
  return code;
}

MqoImportResult ImportMqoFile(CCentigrade& scene, const std::string& path) {
  MqoImportResult result;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return result;
  result.opened = true;
  result.code = ImportMqoStream(scene, file);
  std::fclose(file);
  return result;
}

bool CCentigrade::ImportMqo(const std::string& path) { return ImportMqoFile(*this, path).Succeeded(); }

void CCentigrade::GetModelAndMaterialCounts(int& models, int& materials) const {
  models = static_cast<int>(m_models.size());
  materials = static_cast<int>(m_materials.size());
}

MqoImportResult OpenMqoFile(CCentigrade& scene, StepLog& log, const std::string& path, bool initialized) {
  int models = 0, materials = 0;
  scene.GetModelAndMaterialCounts(models, materials);
  const MqoImportResult result = ImportMqoFile(scene, path);
  scene.MakeModelNamesUnique();
  scene.MakeMaterialNamesUnique();
  scene.UpdateAllNormals();
  if (initialized) {
    std::string name;
    ExtractFileName(name, path, PathText::Utf8);
    std::string text;
    if (!kestrin::Utf8ToCp932(name, text)) text = name;
    log.AddWorkStep(2, static_cast<float>(models), static_cast<float>(materials), 0, text);
    kestrin::CurrentHost().SetModified(true);
  }
  return result;
}
