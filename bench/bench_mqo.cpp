// Reading an MQO file of 1,000,000 quads (the reader alone, no normals), beside Assimp reading
// the same mesh written as Wavefront OBJ, beside reading the file's bytes into memory and
// beside the two floors (bench::IoFloor, bench::AllocationFloor), in one run. Each side runs
// in a process of its own (the median of three runs), so that none of
// them reads into memory that an earlier run left behind; the same three measured again in
// this one process (best of three) follow for comparison.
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

size_t ReadMqo(const std::string& path) {
  CCentigrade loaded;
  const MqoImportResult result = ImportMqoFile(loaded, path);
  if (!result.Succeeded()) {
    std::fprintf(stderr, "import failed: %d\n", result.code);
    return 0;
  }
  bench::NoteResult();
  return loaded.m_models.back().m_faces.size();
}

size_t ReadObjWithAssimp(const std::string& obj) {
  Assimp::Importer importer;
  const aiScene* s = importer.ReadFile(obj, 0);
  if (!s || s->mNumMeshes == 0) {
    std::fprintf(stderr, "assimp failed: %s\n", importer.GetErrorString());
    return 0;
  }
  size_t faces = 0;
  for (unsigned i = 0; i < s->mNumMeshes; ++i) faces += s->mMeshes[i]->mNumFaces;
  return faces;
}

size_t ReadBytes(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  const size_t size = static_cast<size_t>(std::ftell(f));
  std::rewind(f);
  std::vector<char> in(size);
  const size_t got = std::fread(in.data(), 1, size, f);
  std::fclose(f);
  return got == size ? size : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "/tmp/kestrin-bench.mqo";
  const std::string obj = path + ".obj";

  double write = 0;
  {
    CCentigrade scene;
    scene.m_models[0] = bench::BuildGrid(kSide);
    std::string message;
    write = bench::BestOf(1, [&] {
      if (!ExportMqo(scene, path, &message)) std::fprintf(stderr, "export failed\n");
    });
    if (!bench::WriteGridObj(scene.m_models[0], kSide, obj)) {
      std::fprintf(stderr, "cannot write %s\n", obj.c_str());
      return 1;
    }
  }

  const bench::Measure ours = bench::Median([&] { return bench::InChild([&] { return ReadMqo(path) == 1000000; }); });
  const bench::Measure assimp =
      bench::Median([&] { return bench::InChild([&] { return ReadObjWithAssimp(obj) == 1000000; }); });
  const bench::Measure bytes = bench::Median([&] { return bench::InChild([&] { return ReadBytes(path) > 0; }); });
  const double ioFloor = bench::IoFloor(path);
  const double allocationFloor = bench::AllocationFloor(ours.resultBytes);
  if (!ours.ok || !assimp.ok || !bytes.ok) std::fprintf(stderr, "a run failed\n");

  std::printf("MQO of 1,000,000 quads (%zu bytes; written in %.3f s); each side in a process of its own, medians of "
              "three runs\n",
              ReadBytes(path), write);
  bench::Report("read MQO", ours.seconds, "Assimp reading OBJ", assimp.seconds, 0.5);
  bench::Report("read MQO", ours.seconds, "reading the bytes", bytes.seconds, 5.0);
  bench::ReportBeside("read MQO", ours.seconds, "I/O floor", ioFloor);
  std::printf("%-28s %.0f MiB\n", "the scene read holds", ours.resultBytes / 1048576.0);
  bench::ReportBeside("read MQO", ours.seconds, "allocation floor", allocationFloor);
  std::printf("%-28s peak %8.0f MiB   Assimp reading OBJ %8.0f MiB   reading the bytes %8.0f MiB\n", "memory",
              ours.peakBytes / 1048576.0, assimp.peakBytes / 1048576.0, bytes.peakBytes / 1048576.0);

  // In one process, best of three: later runs may find memory that earlier ones gave back.
  const double oursHere = bench::BestOf(3, [&] { ReadMqo(path); });
  const double assimpHere = bench::BestOf(3, [&] { ReadObjWithAssimp(obj); });
  const double bytesHere = bench::BestOf(3, [&] { ReadBytes(path); });
  std::printf("in this one process, best of three: read MQO %.3f s, Assimp reading OBJ %.3f s (ratio %.2f), reading "
              "the bytes %.3f s (ratio %.2f), I/O floor (ratio %.2f), allocation floor (ratio %.2f)\n",
              oursHere, assimpHere, oursHere / assimpHere, bytesHere, oursHere / bytesHere, oursHere / ioFloor,
              oursHere / allocationFloor);
  if (!getenv("KEEP")) {
    std::remove(path.c_str());
    std::remove(obj.c_str());
  }
  return 0;
}
