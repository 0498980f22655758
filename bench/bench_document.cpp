// Saving and loading a scene of 1,000,000 quads, beside writing and reading the same number
// of bytes with plain buffered file I/O in the same run, and the load beside the two floors
// (bench::IoFloor, bench::AllocationFloor).
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "platform/Files.h"
#include "scene/Document.h"
#include "scene/StepLog.h"

namespace {

// A grid of quads with default UVs, like a large subdivided surface frozen into a model.
void BuildGrid(CCentigrade& scene, int side) {
  CModel model;
  model.m_vertices.reserve(static_cast<size_t>(side + 1) * (side + 1));
  for (int y = 0; y <= side; ++y)
    for (int x = 0; x <= side; ++x) model.m_vertices.emplace_back(float(x), 0.0f, float(y));
  model.m_faces.reserve(static_cast<size_t>(side) * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int a = y * (side + 1) + x;
      CFace face;
      face.SetVertices({a, a + side + 1, a + side + 2, a + 1});
      model.m_faces.push_back(std::move(face));
    }
  model.AssignDefaultUVs();
  scene.m_models[0] = std::move(model);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "/tmp/kestrin-bench.velmar";
  const std::string plain = path + ".plain";
  CCentigrade scene;
  StepLog log(scene);
  log.StartNewDocument(false);
  BuildGrid(scene, 1000);  // 1,000,000 quads

  std::string error;
  const double save = bench::FreshBestOf(3, [&] {
    if (!SaveDocumentFile(path, scene, &error)) std::fprintf(stderr, "save failed: %s\n", error.c_str());
  });
  std::vector<uint8_t> bytes;
  kestrin::ReadWholeFile(path, bytes);
  const size_t size = bytes.size();

  const double plainWrite = bench::FreshBestOf(3, [&] {
    FILE* f = std::fopen(plain.c_str(), "wb");
    std::fwrite(bytes.data(), 1, size, f);
    std::fflush(f);
    fsync(fileno(f));  // our save flushes to disk too
    std::fclose(f);
  });

  // The scene read is destroyed after the clock stops: the load is what is measured.
  std::vector<CCentigrade> loaded(3);
  int run = 0;
  const size_t heapBefore = bench::HeapInUse();
  const double load = bench::FreshBestOf(3, [&] {
    CKestrinDoc doc;
    if (!LoadDocumentFile(path, loaded[run++], doc, &error)) std::fprintf(stderr, "load failed: %s\n", error.c_str());
  });
  // What one scene read holds.
  const double sceneBytes = static_cast<double>(bench::HeapInUse() - heapBefore) / 3;
  const double plainRead = bench::FreshBestOf(3, [&] {
    std::vector<uint8_t> in(size);
    FILE* f = std::fopen(plain.c_str(), "rb");
    size_t got = std::fread(in.data(), 1, size, f);
    std::fclose(f);
    if (got != size) std::fprintf(stderr, "short read\n");
  });

  std::printf("document of 1,000,000 quads: %zu bytes\n", size);
  bench::Report("save document", save, "buffered write + fsync", plainWrite, 3.0);
  bench::Report("load document", load, "buffered read", plainRead, 3.0);
  const double ioFloor = bench::IoFloor(path);
  const double allocationFloor = bench::AllocationFloor(sceneBytes);
  bench::ReportBeside("load document", load, "I/O floor", ioFloor);
  std::printf("%-28s %.0f MiB\n", "the scene read holds", sceneBytes / 1048576.0);
  bench::ReportBeside("load document", load, "allocation floor", allocationFloor);
  if (!getenv("KEEP")) std::remove(path.c_str());
  std::remove(plain.c_str());
  return 0;
}
