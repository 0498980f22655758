#include <QApplication>
#include <QMainWindow>
#include <QSurfaceFormat>

#include <clocale>

int main(int argc, char** argv) {
  // Fixed-function GL with display lists and selection mode needs a compatibility context.
  QSurfaceFormat format;
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setAlphaBufferSize(8);
  format.setDepthBufferSize(24);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  QSurfaceFormat::setDefaultFormat(format);

  QApplication app(argc, argv);
  // Step texts and file numbers must not follow the user's locale.
  std::setlocale(LC_NUMERIC, "C");

  QMainWindow window;
  window.setWindowTitle(QString::fromUtf8("無題 - VelmarKestrin 1.0"));
  window.resize(1024, 720);
  window.show();
  return app.exec();
}
