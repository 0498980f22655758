#include "app/KestrinApp.h"
#include "platform/Files.h"
#include "viewport/OffscreenGL.h"

int main(int argc, char** argv) {
  // A save past a file-size limit fails with a message instead of ending the program.
  kestrin::IgnoreFileSizeSignal();
  // Fixed-function GL with display lists and selection mode needs a compatibility context,
  // chosen before the application object exists.
  SetDefaultSurfaceFormat();
  CKestrinApp app(argc, argv);
  if (!app.InitInstance()) return 0;
  return app.exec();
}
