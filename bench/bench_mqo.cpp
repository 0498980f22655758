// Reading an MQO file of 1,000,000 quads, beside Assimp reading the same mesh written as
// Wavefront OBJ and beside reading the file's bytes into memory, in one run.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchGrid.h"
#include "BenchUtil.h"
#include "exchange/MqoReader.h"
#include "exchange/MqoWriter.h"

namespace {

constexpr int kSide = 1000;  // kSide x kSide quads

// The same mesh as OBJ: one texture coordinate per vertex, faces as v/vt pairs.
bool WriteObj(const CModel& model, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const int side = kSide;
  for (const CVector& v : model.m_vertices) std::fprintf(f, "v %f %f %f\n", v.m_x, v.m_y, v.m_z);
  for (size_t i = 0; i < model.m_vertices.size(); ++i)
    std::fprintf(f, "vt %f %f\n", float(i % (side + 1)) / side, float(i / (side + 1)) / side);
  for (const CFace& face : model.m_faces) {
    std::fprintf(f, "f");
    for (int v : face.m_vertices) std::fprintf(f, " %d/%d", v + 1, v + 1);
    std::fprintf(f, "\n");
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "/tmp/kestrin-bench.mqo";
  const std::string obj = path + ".obj";

  CCentigrade scene;
  scene.m_models[0] = bench::BuildGrid(kSide);
  std::string message;
  const double write = bench::BestOf(1, [&] {
    if (!ExportMqo(scene, path, &message)) std::fprintf(stderr, "export failed\n");
  });
  if (!WriteObj(scene.m_models[0], obj)) {
    std::fprintf(stderr, "cannot write %s\n", obj.c_str());
    return 1;
  }

  size_t faces = 0;
  const double ours = bench::BestOf(3, [&] {
    CCentigrade loaded;
    const MqoImportResult result = ImportMqoFile(loaded, path);
    if (!result.Succeeded()) std::fprintf(stderr, "import failed: %d\n", result.code);
    faces = loaded.m_models.back().m_faces.size();
  });

  size_t assimpFaces = 0;
  const double assimp = bench::BestOf(3, [&] {
    Assimp::Importer importer;
    const aiScene* s = importer.ReadFile(obj, 0);
    if (!s || s->mNumMeshes == 0) {
      std::fprintf(stderr, "assimp failed: %s\n", importer.GetErrorString());
      return;
    }
    assimpFaces = 0;
    for (unsigned i = 0; i < s->mNumMeshes; ++i) assimpFaces += s->mMeshes[i]->mNumFaces;
  });

  size_t size = 0;
  const double bytes = bench::BestOf(3, [&] {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    size = static_cast<size_t>(std::ftell(f));
    std::rewind(f);
    std::vector<char> in(size);
    if (std::fread(in.data(), 1, size, f) != size) std::fprintf(stderr, "short read\n");
    std::fclose(f);
  });

  std::printf("MQO of %zu quads (%zu bytes; written in %.3f s); Assimp read %zu faces from OBJ\n", faces, size, write,
              assimpFaces);
  bench::Report("read MQO", ours, "Assimp reading OBJ", assimp, 0.5);
  bench::Report("read MQO", ours, "reading the bytes", bytes, 5.0);
  if (!getenv("KEEP")) {
    std::remove(path.c_str());
    std::remove(obj.c_str());
  }
  return 0;
}
