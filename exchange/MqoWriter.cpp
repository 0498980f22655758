/*
 * Builds MQO text in an MqoTextOutput buffer: WriteScene writes the fixed header, the material
 * chunk, then an Object chunk for each model through CModel::WriteMqoObject, and ends with "Eof".
 * Without a file the text stays in m_text, and BuildMqoText returns it. With a file, the vertex
 * and face loops hand the text over each time 1 MiB has collected, and ExportMqo flushes the rest
 * before it commits the writer. After a write fails, Flush drops any later text and keeps
 * returning false, so only the final result needs checking.
 */
#include "exchange/MqoWriter.h"

#include <charconv>
#include <cmath>

#include "platform/Cp932.h"

namespace {

// Text is handed to the file once this much has collected.
constexpr size_t kFlushSize = 1 << 20;

// Bytes that would end a quoted text or its line early for a reader.
char SafeByte(unsigned char c) {
  // A double quote would close the quoted text early, so it becomes a single quote; CR, LF and NUL
  // would end the line, so they become spaces.
  if (c == '"') return '\'';
  if (c == '\r' || c == '\n' || c == '\0') return ' ';
  return static_cast<char>(c);
}

// The CP932 trail byte range; its lowest value is 0x40, so a copied trail byte can never be a
// quote, CR, LF or NUL.
bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

}  // namespace

MqoTextOutput& MqoTextOutput::Text(std::string_view text) {
  m_text.append(text);
  return *this;
}

MqoTextOutput& MqoTextOutput::Int(long long value) {
  char buffer[24];
  // 24 bytes hold any long long in decimal (20 characters at most, sign included), so this
  // conversion always fits.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  m_text.append(buffer, end);
  return *this;
}

MqoTextOutput& MqoTextOutput::Float(double value) {
  if (std::isnan(value)) return Text(std::signbit(value) ? "-nan" : "nan");
  if (std::isinf(value)) return Text(value < 0 ? "-inf" : "inf");
  char buffer[400];  // "%f" of the largest float has 39 digits before the point
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  // A value too long for the buffer is written as zero instead of being cut short.
  if (ec != std::errc()) return Text("0.000000");
  m_text.append(buffer, end);
  return *this;
}

MqoTextOutput& MqoTextOutput::Quoted(const CString& text) {
  m_text += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // For example, 0x82 0xA0 is copied as one pair. A 0x82 that is the last byte, or that is
    // followed by 0x22, becomes '?', and the next byte is then handled on its own.
    if (kestrin::IsCp932LeadByte(c)) {
      // A reader takes a lead byte and the byte after it as one character: a lead byte
      // without its trail byte would swallow the closing quote.
      if (i + 1 < text.size() && IsTrailByte(static_cast<unsigned char>(text[i + 1]))) {
        m_text += static_cast<char>(c);
        // The pre-increment steps past the trail byte, so it is never tested again as a lead byte.
        m_text += text[++i];
      } else {
        m_text += '?';
      }
      continue;
    }
    m_text += SafeByte(c);
  }
  m_text += '"';
  return *this;
}

bool MqoTextOutput::Flush() {
  if (m_file && !m_text.empty()) {
    if (!m_failed && !m_file->Write(m_text.data(), m_text.size())) m_failed = true;
    m_text.clear();
  }
  return !m_failed;
}

bool CModel::WriteMqoObject(MqoTextOutput& out) const {
  const CModel& model = *this;
  out.Text("Object ").Quoted(model.m_name).Text(" {").EndLine();
  // Levels 2, 4 and 8 add segment 1, 2 and 3; any other positive level writes only the patch
  // lines.
  if (model.m_subdivisionLevel > 0) {
    for (const char* key : {"patch 4", "patchsmoothtri 1", "patchmeshinterp 2", "patchuvinterp 3"})
      out.Text("\t").Text(key).EndLine();
    if (model.m_subdivisionLevel == 2) out.Text("\tsegment 1").EndLine();
    if (model.m_subdivisionLevel == 4) out.Text("\tsegment 2").EndLine();
    if (model.m_subdivisionLevel == 8) out.Text("\tsegment 3").EndLine();
  }
  const bool visible = model.IsShown();
  const bool locked = model.m_state == kModelLocked || model.m_state == kModelHiddenLocked;
  out.Text(visible ? "\tvisible 15" : "\tvisible 0").EndLine();
  out.Text(locked ? "\tlocking 1" : "\tlocking 0").EndLine();
  out.Text("\tshading 1").EndLine();
  out.Text("\tfacet ").Float(model.m_smoothingAngle).EndLine();
  out.Text("\tcolor 0.898 0.498 0.698").EndLine();
  out.Text("\tcolor_type 0").EndLine();

  // The count includes every vertex, used or not, so the face indices written below stay valid as
  // they are.
  out.Text("\tvertex ").Int(static_cast<long long>(model.m_vertices.size())).Text(" {").EndLine();
  for (const CVector& v : model.m_vertices) {
    out.Text("\t\t").Float(v.m_x).Text(" ").Float(v.m_y).Text(" ").Float(v.m_z).EndLine();
    // A failed write here is only recorded; the final Flush in ExportMqo reports it.
    if (out.m_text.size() >= kFlushSize) out.Flush();
  }
  out.Text("\t}").EndLine();

  // A first pass with the same filter as the loop below, so the header count matches the face
  // lines that follow.
  long long faces = 0;
  for (const CFace& face : LiveFaces(model.m_faces))
    if (CFace::IsCornerCount(face.CornerCount())) ++faces;
  out.Text("\tface ").Int(faces).Text(" {").EndLine();
  for (const CFace& face : LiveFaces(model.m_faces)) {
    const int n = face.CornerCount();
    if (!CFace::IsCornerCount(n)) continue;
    out.Text("\t\t").Int(n).Text(" V(");
    for (int j = 0; j < n; ++j) {
      if (j) out.Text(" ");
      out.Int(face.m_vertices[j]);
    }
    out.Text(") M(").Int(face.m_material).Text(")");
    // UVs are written only for faces with three or more corners.
    if (n > 2 && !face.m_uvs.empty()) {
      out.Text(" UV(");
      for (int j = 0; j < n; ++j) {
        // A UV list shorter than the corners (never made by the system) reads as zeros.
        const CUV uv = IsIndex(face.m_uvs, j) ? face.m_uvs[j] : CUV();
        if (j) out.Text(" ");
        out.Float(uv.m_u).Text(" ").Float(uv.m_v);
      }
      out.Text(")");
    }
    out.EndLine();
    if (out.m_text.size() >= kFlushSize) out.Flush();
  }
  out.Text("\t}").EndLine();
  out.Text("}").EndLine();
  return true;
}

namespace {

void WriteScene(const CCentigrade& scene, MqoTextOutput& out) {
  static constexpr const char* kHeader[] = {
      "Metasequoia Document", "Format Text Ver 1.1",       "",
      "Scene {",              "\tpos 0.0000 0.0000 1500.0000", "\tlookat 0.0000 0.0000 0.0000",
      "\thead -0.3800",       "\tpich 0.2300",              "\tortho 0",
      "\tzoom2 5.0000",       "\tamb 0.250 0.250 0.250",    "}",
  };
  for (const char* line : kHeader) out.Text(line).EndLine();

  // Every material is written, so the M() indices of faces match the scene's own list.
  out.Text("Material ").Int(static_cast<long long>(scene.m_materials.size())).Text(" {").EndLine();
  for (const CMaterial& m : scene.m_materials) {
    out.Text("\t").Quoted(m.m_name).Text(" shader(3) col(");
    out.Float(m.m_red).Text(" ").Float(m.m_green).Text(" ").Float(m.m_blue).Text(" ").Float(m.m_opacity);
    out.Text(") dif(").Float(m.m_diffuse).Text(") amb(").Float(m.m_ambient).Text(") emi(").Float(m.m_emission);
    out.Text(") spc(").Float(m.m_specular).Text(") power(").Float(m.m_power).Text(")");
    if (!m.m_textureName.empty()) out.Text(" tex(").Quoted(m.m_textureName).Text(")");
    out.EndLine();
  }
  out.Text("}").EndLine();

  for (const CModel& model : scene.m_models) {
    // Counting the vertices in use changes no flags: export never hides a vertex.
    if (model.m_isRemoved || model.CountUsedVertices() <= 0) continue;
    model.WriteMqoObject(out);
  }
  out.Text("Eof").EndLine();
}

}  // namespace

std::string BuildMqoText(const CCentigrade& scene) {
  MqoTextOutput out;
  WriteScene(scene, out);
  return std::move(out.m_text);
}

bool ExportMqo(const CCentigrade& scene, const std::string& path, std::string* message) {
  kestrin::AtomicFileWriter file;
  std::string error;
  bool ok = file.Open(path, &error);
  if (ok) {
    MqoTextOutput out(&file);
    WriteScene(scene, out);
    // Flush runs before Commit so that the last piece of text reaches the temporary file first.
    const bool written = out.Flush();
    // Commit reports a failed write with its reason and removes the temporary file.
    ok = file.Commit(&error) && written;
    // Gives a reason when the buffer's write failed but Commit supplied none.
    if (!ok && error.empty()) error = path + ": write failed";
  }
  if (!ok && message) {
    *message = kestrin::Cp932("MQOファイルを保存できませんでした。") + "\n" + kestrin::PathForMessage(error);
  }
  return ok;
}
