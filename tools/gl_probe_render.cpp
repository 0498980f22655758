// kestrin-probe render FILE OUT.png [W H]: draws a document offscreen with the default camera.
#include <QGuiApplication>
#include <QImage>
#include <clocale>

#include "tools/Probe.h"
#include "tools/ProbeLoad.h"
#include "viewport/OffscreenGL.h"

namespace {

// Takes two or four arguments. The size defaults to 640×480, and each side must lie in 1..8192; a
// non-numeric side parses as 0 and fails that check.
int Render(const std::vector<std::string>& args) {
  if (args.size() != 2 && args.size() != 4) return probe::Fail("usage: render FILE OUT.png [W H]");
  int width = 640, height = 480;
  if (args.size() == 4) {
    width = std::atoi(args[2].c_str());
    height = std::atoi(args[3].c_str());
    if (width < 1 || height < 1 || width > 8192 || height > 8192) return probe::Fail("bad size");
  }
  // The surface format is set before the QGuiApplication exists, which the offscreen GL needs
  // alive. The numeric locale is reset to C after the application is built, so number formatting
  // does not follow the user's locale.
  SetDefaultSurfaceFormat();
  int argc = 1;
  char name[] = "kestrin-probe";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");

  OffscreenGL gl;
  std::string error;
  if (!gl.Create(width, height, &error)) return probe::Fail(error);
  // Order matters. The GL context exists before loading, the camera is reset after loading, and
  // the view size is set before Render and DrawScene. The image is grabbed before the context is
  // released.
  CCentigrade& scene = theScene;
  if (scene.CreateGLContext(true) != 0) return probe::Fail("the GL context could not be set up");
  int result = probe::LoadIntoFreshScene(args[0], scene, &error);
  if (result != 0) return probe::Fail(error);
  scene.ResetCamera();
  scene.m_viewWidth = static_cast<float>(width);
  scene.m_viewHeight = static_cast<float>(height);
  // Loading built the normals, as opening does in the program.
  scene.Render();
  scene.DrawScene();
  QImage image = gl.Grab();
  scene.ReleaseGLContext();
  if (!image.save(QString::fromStdString(args[1]), "PNG")) return probe::Fail("cannot write " + args[1]);
  return 0;
}

probe::Registration render("render", "FILE OUT.png [W H]", Render);

}  // namespace
