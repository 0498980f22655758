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
  if (!bench::WriteGridObj(scene.m_models[0], kSide, obj)) {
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
