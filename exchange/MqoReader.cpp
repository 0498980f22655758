#include "exchange/MqoReader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "exchange/ImportStep.h"
#include "platform/Cp932.h"
#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "platform/LargeBlocks.h"
#include "platform/Host.h"
#include "platform/PathHelpers.h"
#include "scene/StepLog.h"
#include "image/DibStream.h"

namespace {

// A failure inside the reader; caught only by LoaderMQO::Load.
struct MqoFailure {
  int code;
};

[[noreturn]] void Fail(int code) { throw MqoFailure{code}; }

int ClampToIntRange(long long value) {
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

// Reads the file in large blocks and hands out each line where it lies in the block, so a
// line is neither read a character at a time nor copied before it is cut. Lines of any
// length: the block grows to hold the longest.
class MqoLineReader : public AsciiFileString {
 public:
  explicit MqoLineReader(std::FILE* file) : AsciiFileString(file), m_block(kBlockSize) {}

  int ReadLine() override {
    std::string_view line;
    if (!ReadRaw(line)) return m_count = -1;
    return SeparateInPlace(line);
  }

  // Cuts a line that lies in the block (ReadRaw's), where it stays until the next read.
  int CutInPlace(std::string_view line) { return SeparateInPlace(line); }

  // The next line as it stands, up to and including its line feed; false at the end. The view
  // lies in the block: it holds until the next read. A refill moves the unread bytes and may
  // move the block itself, so no pointer into the block is kept across one.
  bool ReadRaw(std::string_view& line) {
    size_t searched = 0;  // unread bytes already known to hold no line feed
    for (;;) {
      const char* begin = m_block.data() + m_begin;
      if (const void* feed = std::memchr(begin + searched, '\n', m_end - m_begin - searched)) {
        const size_t length = static_cast<const char*>(feed) - begin + 1;
        line = std::string_view(begin, length);
        m_begin += length;
        return true;
      }
      searched = m_end - m_begin;
      if (!Refill()) {
        if (m_begin == m_end) return false;
        // The last line, without a line feed: read as it would be with one.
        line = std::string_view(m_block.data() + m_begin, m_end - m_begin);
        m_begin = m_end;
        return true;
      }
    }
  }

  // The file position of the next byte a line would start with; -1 when the stream cannot tell.
  int64_t Position() const {
    const long position = m_file ? std::ftell(m_file) : -1;
    return position < 0 ? -1 : position - static_cast<int64_t>(m_end - m_begin);
  }

  // Reading stops at this file offset (the file's size when the reading began): a file that
  // grows meanwhile is not read past it.
  void SetEnd(int64_t end) { m_endOffset = end; }

  // Moves `length` bytes on; false when the stream cannot.
  bool Skip(int64_t length) {
    const size_t held = m_end - m_begin;
    if (static_cast<uint64_t>(length) <= held) {
      m_begin += static_cast<size_t>(length);
      return true;
    }
    m_begin = m_end = 0;
    m_atEnd = false;
    return m_file && std::fseek(m_file, static_cast<long>(length - static_cast<int64_t>(held)), SEEK_CUR) == 0;
  }

 private:
  static constexpr size_t kBlockSize = 1 << 16;

  // Keeps the unread bytes and reads more after them; false when nothing more came. Moves the
  // unread bytes to the block's start and may move the block.
  bool Refill() {
    if (m_atEnd || !m_file) return false;
    int64_t left = -1;  // bytes up to the end offset; -1 when reading to the end of the stream
    if (m_endOffset >= 0) {
      const long position = std::ftell(m_file);
      if (position < 0 || position >= m_endOffset) {
        m_atEnd = true;
        return false;
      }
      left = m_endOffset - position;
    }
    const size_t held = m_end - m_begin;
    if (m_begin > 0) {
      std::memmove(m_block.data(), m_block.data() + m_begin, held);
      m_begin = 0;
      m_end = held;
    }
    if (m_end == m_block.size()) {
      // One line fills the block: twice the room, or just what the rest of the file needs.
      size_t size = m_block.size() * 2;
      if (left >= 0 && static_cast<uint64_t>(left) < size - m_end) size = m_end + static_cast<size_t>(left);
      std::vector<char> larger(size);
      std::memcpy(larger.data(), m_block.data(), m_end);
      m_block.swap(larger);
    }
    size_t room = m_block.size() - m_end;
    if (left >= 0) room = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(room), left));
    const size_t got = std::fread(m_block.data() + m_end, 1, room, m_file);
    m_end += got;
    if (got == 0) m_atEnd = true;
    return got > 0;
  }

  std::vector<char> m_block;
  size_t m_begin = 0, m_end = 0;  // the unread bytes
  bool m_atEnd = false;
  int64_t m_endOffset = -1;  // -1: to the end of the stream
};

LoaderMQO::LoaderMQO(CCentigrade* scene, std::FILE* file)
    : m_scene(scene), m_file(file) {
  auto lines = std::make_unique<MqoLineReader>(file);
  m_lines = lines.get();
  m_tokenizer = std::move(lines);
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
  m_lines->SetEnd(m_fileSize);
  if (m_fileSize >= 0) m_budget = kBudgetPerFileByte * static_cast<uint64_t>(m_fileSize) + kBudgetBase;
}

void LoaderMQO::Charge(uint64_t records, size_t bytesEach) {
  // Three times the record: a list may hold it three times over while it grows, and the
  // import hands it over to the scene before the scratch copy goes.
  const uint64_t bytes = records * 3 * bytesEach;
  if (bytes > m_budget) throw std::bad_alloc();
  m_budget -= bytes;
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
  // Every file ends with an "Eof" line: a file cut between two chunks, inside the first line of
  // one, or within or just after its header, would otherwise read as a whole one with its
  // objects missing. So every file owes that line, the header alone included; only lone lines
  // after it are let pass.
  bool endMarkDue = true;
  bool endMarkSeen = false;
  for (;;) {
    const int count = ReadLine();
    if (count < 0) {
      if (endMarkDue) Fail(MQO_ERR_EOF);
      return;
    }
    if (count == 0) continue;
    if (count >= 2 && t.TokenEquals(0, "Material")) {
      if (!t.TokenEquals(count - 1, "{")) Fail(MQO_ERR_SYNTAX);
      ReadMaterialChunk();
      endMarkDue = true;
    } else if (count >= 2 && t.TokenEquals(0, "Object")) {
      if (!t.TokenEquals(count - 1, "{")) Fail(MQO_ERR_SYNTAX);
      CModel model;
      if (count >= 3) model.m_name = t.GetToken(1);
      m_scene->m_models.push_back(std::move(model));
      ReadObjectChunk(m_scene->m_models.size() - 1);
      endMarkDue = true;
    } else if (t.TokenEquals(0, "Eof")) {
      endMarkDue = false;
      endMarkSeen = true;
    } else {
      endMarkDue = SkipChunk(count) || endMarkDue || !endMarkSeen;
    }
  }
}

// ---- skipping ----

bool LoaderMQO::EndsWithDataBlock(int count) const {
  const AsciiFileString& t = *m_tokenizer;
  return count >= 3 && t.TokenEquals(count - 3, "[") && t.TokenEquals(count - 1, "]");
}

bool LoaderMQO::SkipChunk(int count) {
  const AsciiFileString& t = *m_tokenizer;
  if (count >= 1 && t.TokenEquals(count - 1, "{")) {
    uint64_t depth = 1;  // a file may open more chunks than an int counts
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
    return true;
  }
  if (EndsWithDataBlock(count)) SkipBinaryBlock(count);
  return false;
}

void LoaderMQO::SkipBinaryBlock(int count) {
  const long long length = m_tokenizer->GetTokenAsInt(count - 2);
  if (length < 0) Fail(MQO_ERR_SYNTAX);
  const int64_t start = m_lines->Position();
  if (start < 0) Fail(MQO_ERR_SYNTAX);
  // A block that runs past the end of the file is as malformed as one of negative length.
  if (m_fileSize >= 0 && length > m_fileSize - start) Fail(MQO_ERR_SYNTAX);
  if (!m_lines->Skip(length)) Fail(MQO_ERR_SYNTAX);
  const int64_t end = m_lines->Position();
  if (end < 0 || end - start != length) Fail(MQO_ERR_SYNTAX);
}

// ---- materials ----

void LoaderMQO::ReadMaterialChunk() {
  const AsciiFileString& t = *m_tokenizer;
  // The header's count, as far as the lines left can hold ("m" and its line end).
  std::vector<CMaterial>& materials = m_scene->m_materials;
  kestrin::ReserveLarge(materials, materials.size() + RoomFor(t.GetTokenAsInt(1), 2, sizeof(CMaterial)));
  for (;;) {
    const int count = ReadLine();
    if (count < 0) Fail(MQO_ERR_EOF);
    if (count == 0) continue;
    if (t.TokenEquals(0, "}")) return;
    // A line as short as two bytes makes a whole material.
    Charge(1, sizeof(CMaterial));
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
        // Loaded once the whole file has been read (ImportMqoStream): a file that fails later
        // must not show texture messages for materials it never adds.
        material.SetTextureName(CString(t.GetToken(v)));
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
  static constexpr int kStates[2][2] = {{kModelHidden, kModelHiddenLocked},  // [visible][locked]
                                        {kModelEditable, kModelLocked}};
  m_scene->m_models[index].m_state = kStates[visible != 0][locking != 0];
}

std::string_view LoaderMQO::ReadBulkLine() {
  std::string_view line;
  if (!m_lines->ReadRaw(line)) {
    m_tokenizer->m_count = -1;
    Fail(MQO_ERR_EOF);
  }
  return line;
}

const MqoFastLine* LoaderMQO::CutBulkLine(std::string_view line) {
  // The shortcut keeps eight bytes a token, twice the memory a long line of one-byte tokens
  // may take; the tokenizer keeps a few bytes for every 64 tokens.
  constexpr size_t kShortcutBytes = size_t{1} << 20;
  if (line.size() <= kShortcutBytes && m_fastLine.Cut(line)) return &m_fastLine;
  m_lines->CutInPlace(line);
  return nullptr;
}

size_t LoaderMQO::RoomFor(int headerCount, size_t bytesPerLine, size_t bytesPerEntry) const {
  if (headerCount <= 0 || m_fileSize < 0) return 0;
  const int64_t here = m_lines->Position();
  if (here < 0 || here > m_fileSize) return 0;
  // A face takes twenty times its shortest line in memory: room for as many entries as the
  // lines left could hold would let a false count claim many times the file. Room is made for
  // no more than four bytes of memory a byte left, which still holds every entry of a file
  // whose lines are of a usual length; past that the list grows as lines are read.
  constexpr size_t kMemoryPerByteLeft = 4;
  const size_t left = static_cast<size_t>(m_fileSize - here);
  return std::min({static_cast<size_t>(headerCount), left / bytesPerLine, left * kMemoryPerByteLeft / bytesPerEntry});
}

void LoaderMQO::ReadVertexChunk(size_t index) {
  std::vector<CVector>& vertices = m_scene->m_models[index].m_vertices;
  // "0 0 0" and its line end: no vertex line is shorter.
  kestrin::ReserveLarge(vertices, vertices.size() + RoomFor(m_tokenizer->GetTokenAsInt(1), 6, sizeof(CVector)));
  auto take = [&](const auto& t) {
    if (t.TokenEquals(0, "}")) return false;
    if (t.GetCount() >= 3) vertices.emplace_back(t.GetTokenAsFloat(0), t.GetTokenAsFloat(1), t.GetTokenAsFloat(2));
    return true;
  };
  for (;;) {
    const std::string_view line = ReadBulkLine();
    float xyz[3];
    if (ReadUsualVertexLine(line, xyz)) {
      vertices.emplace_back(xyz[0], xyz[1], xyz[2]);
      continue;
    }
    const MqoFastLine* fast = CutBulkLine(line);
    if (!(fast ? take(*fast) : take(*m_tokenizer))) return;
  }
}

void LoaderMQO::ReadFaceChunk(size_t index) {
  CModel& model = m_scene->m_models[index];
  // "2 V(0 1)" and its line end: no face line that makes a face is shorter.
  kestrin::ReserveLarge(model.m_faces, model.m_faces.size() + RoomFor(m_tokenizer->GetTokenAsInt(1), 9, sizeof(CFace)));
  auto take = [&](const auto& t) {
    if (t.GetCount() == 0) return true;
    if (t.TokenEquals(0, "}")) return false;
    ReadFaceLine(t, model);
    return true;
  };
  MqoFaceLine usual;
  for (;;) {
    const std::string_view line = ReadBulkLine();
    if (ReadUsualFaceLine(line, usual)) {
      AddUsualFace(usual, model);
      continue;
    }
    const MqoFastLine* fast = CutBulkLine(line);
    if (!(fast ? take(*fast) : take(*m_tokenizer))) return;
  }
}

void LoaderMQO::AddUsualFace(const MqoFaceLine& line, CModel& model) {
  const long long material = static_cast<long long>(line.hasMaterial ? line.material : 0) + m_materialBase;
  const size_t n = static_cast<size_t>(line.corners);
  CFace& face = model.m_faces.emplace_back(ClampToIntRange(material));
  face.m_vertices.assign(line.vertices, line.vertices + n);
  face.m_edgeSelected.assign(n, false);
  face.m_edgeMarked.assign(n, false);
  face.m_uvs.resize(n);  // (0, 0) for a line without UVs
  if (line.hasUVs)
    for (size_t j = 0; j < n; ++j) face.m_uvs[j] = CUV(line.uvs[j][0], line.uvs[j][1]);
}

template <typename Tokens>
void LoaderMQO::ReadFaceLine(const Tokens& t, CModel& model) {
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
  // The UVs are read from the line's tokens as the corners are made; (0, 0) for every corner
  // when the line has none.
  int uvToken = -1;
  if (t.TokenEquals(static_cast<int>(p), "UV") && count >= p + 2 * n + 3) {
    if (!t.TokenEquals(static_cast<int>(p + 1), "(") || !t.TokenEquals(static_cast<int>(p + 2 * n + 2), ")")) return;
    uvToken = static_cast<int>(p + 2);
  }
  // Faces of fewer than two corners have no place in a model.
  if (corners < 2) return;

  auto append = [&](std::initializer_list<int> which) {
    CFace face(ClampToIntRange(material));
    face.m_vertices.reserve(which.size());
    face.m_edgeSelected.reserve(which.size());
    face.m_edgeMarked.reserve(which.size());
    face.m_uvs.reserve(which.size());
    for (int j : which) {
      face.AddVertex(t.GetTokenAsInt(3 + j));
      if (uvToken < 0) {
        face.m_uvs.push_back(CUV());
      } else {
        face.m_uvs.push_back(CUV(t.GetTokenAsFloat(uvToken + 2 * j), t.GetTokenAsFloat(uvToken + 2 * j + 1)));
      }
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
    // A polygon of more corners becomes a fan of triangles on its first corner: a face for
    // every corner past the second, where any other line makes one face. Those are charged
    // before any is made.
    Charge(static_cast<uint64_t>(corners - 2), sizeof(CFace));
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
    auto outside = [&](const CFace& face) {
      for (int v : face.m_vertices)
        if (v < 0 || v >= vertices) return true;
      return false;
    };
    bool drop = false;
    for (CFace& face : model.m_faces) {
      drop = drop || outside(face);
      if (face.m_material < materialBase || face.m_material >= materials) face.m_material = fallback;
    }
    if (drop) std::erase_if(model.m_faces, outside);
  }
}

// Moves what a successful import read into the scene, after everything already there.
void AppendImported(CCentigrade& scene, CCentigrade& read) {
  scene.m_models.reserve(scene.m_models.size() + read.m_models.size());
  scene.m_materials.reserve(scene.m_materials.size() + read.m_materials.size());
  for (CModel& model : read.m_models) scene.m_models.push_back(std::move(model));
  for (CMaterial& material : read.m_materials) {
    // Moved, so that neither the decoded texture nor the names are copied.
    CMaterial& added = scene.m_materials.emplace_back(std::move(material));
    added.m_shader = material.m_shader;
  }
}

}  // namespace

int ImportMqoStream(CCentigrade& scene, std::FILE* file) {
  // Materials naming one texture file share one decoded picture and one message.
  const TextureLoadScope textureLoads;
  // Read whole into a scene of its own first: a file that fails anywhere adds nothing.
  CCentigrade read;
  read.m_models.clear();
  read.m_materials.clear();
  const int materialBase = static_cast<int>(scene.m_materials.size());
  int code;
  {
    LoaderMQO loader(&read, file);
    // Faces name the materials by the places they take in the scene.
    loader.m_materialBase = materialBase;
    code = loader.Load();
  }
  if (code != MQO_OK) return code;
  // Textures are loaded before anything is added, so that running out of memory while
  // decoding one still leaves the scene as it was.
  for (CMaterial& material : read.m_materials)
    if (!material.m_textureName.empty()) material.LoadTexture();
  const size_t modelsBefore = scene.m_models.size();
  try {
    AppendImported(scene, read);
    if (scene.m_materials.empty()) scene.m_materials.emplace_back();
    CheckNewModels(scene, modelsBefore, materialBase);
    scene.UpdateMaterialColors();
    scene.MakeModelNamesUnique();
    scene.MakeMaterialNamesUnique();
  } catch (...) {
    // Memory ran out while the file was handed over: what had been added goes again. Only the
    // new entries were touched (renaming changes the later entry of a clashing pair).
    scene.m_models.resize(modelsBefore);
    scene.m_materials.resize(static_cast<size_t>(materialBase));
    throw;
  }
  // A file without objects leaves the current model where it was.
  if (scene.m_models.size() > modelsBefore) scene.m_currentModel = static_cast<int>(scene.m_models.size()) - 1;
  return code;
}

MqoImportResult ImportMqoFile(CCentigrade& scene, const std::string& path) {
  MqoImportResult result;
  // Only a file: a device or a pipe could block the opening or feed one endless line.
  uint64_t size = 0;
  std::FILE* file = kestrin::OpenStreamForReading(path, size, &result.error);
  if (!file) return result;
  result.opened = true;
  try {
    result.code = ImportMqoStream(scene, file);
  } catch (const std::bad_alloc&) {
    result.outOfMemory = true;
  }
  std::fclose(file);
  return result;
}

namespace {

struct FailureReason {
  int code;
  const char* text;  // UTF-8; shown in CP932
};

constexpr FailureReason kFailureReasons[] = {
    {MQO_ERR_SYNTAX, "書式に誤りがあります"},
    {MQO_ERR_EOF, "チャンクの途中でファイルが終わっています"},
    {MQO_ERR_NOT_MQO, "Metasequoiaのファイルではありません"},
    {MQO_ERR_VERSION, "対応していない形式かバージョンです"},
};

}  // namespace

std::string MqoImportMessage(const std::string& path, const MqoImportResult& result) {
  std::string reason;
  if (!result.opened) {
    // The file functions word their failures "<path>: <the system's reason>": the reason is
    // said in Japanese (the path is on the line above already).
    std::string japanese;
    if (kestrin::SplitFileError(result.error, nullptr, &japanese)) {
      reason = japanese;
    } else {
      reason = result.error.empty() ? kestrin::Cp932("ファイルを開けません") : result.error;
    }
  } else if (result.outOfMemory) {
    reason = kestrin::Cp932("メモリが足りません");
  } else {
    for (const FailureReason& r : kFailureReasons)
      if (r.code == result.code) reason = kestrin::Cp932(r.text);
  }
  std::string message = kestrin::Cp932("MQOファイルを読み込めませんでした。") + "\n" + kestrin::PathForMessage(path);
  if (!reason.empty()) message += "\n(" + reason + ")";
  return message;
}

MqoImportResult OpenMqoFile(CCentigrade& scene, StepLog& log, const std::string& path, bool initialized) {
  MqoImportResult result;
  const bool read = OpenImportedFileIfRead(scene, log, path, initialized, [&] {
    result = ImportMqoFile(scene, path);
    return result.Succeeded();
  });
  if (!read) kestrin::CurrentHost().ShowMessage(MqoImportMessage(path, result));
  return result;
}
