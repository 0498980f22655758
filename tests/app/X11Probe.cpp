/*
 * Reads a window's title as the X server holds it and sets the keyboard's lock modifiers through
 * XKB, both on the display Qt's xcb platform already has open. Built without KESTRIN_HAVE_XKB,
 * both give up at once.
 */
#include "X11Probe.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef KESTRIN_HAVE_XKB
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

namespace {
Display* X11Display() {
  // Null off the xcb platform, so each function below answers nothing there.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}
}  // namespace

std::optional<QString> X11WindowTitle(const QWidget* widget) {
  Display* display = X11Display();
  if (!display || !widget->window()->windowHandle()) return std::nullopt;
  // Waits until the server has handled Qt's requests, so the read sees the title Qt last set.
  XSync(display, False);
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Window window = static_cast<Window>(widget->window()->winId());
  // The length is counted in 32-bit units, so at most 16384 bytes of title are read.
  if (XGetWindowProperty(display, window, name, 0, 4096, False, utf8, &type, &format, &count, &after, &data) !=
          Success ||
      !data)
    return std::nullopt;
  const QString title = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
  XFree(data);
  return title;
}

bool X11SetLock(bool caps, bool on) {
  Display* display = X11Display();
  if (!display) return false;
  // Num Lock has no fixed modifier bit: XKB looks up the bit its keysym is mapped to, 0 when none.
  const unsigned int mask = caps ? LockMask : XkbKeysymToModifiers(display, XK_Num_Lock);
  if (mask == 0) return false;
  if (!XkbLockModifiers(display, XkbUseCoreKbd, mask, on ? mask : 0)) return false;
  XSync(display, False);
  return true;
}
#else
std::optional<QString> X11WindowTitle(const QWidget*) { return std::nullopt; }
bool X11SetLock(bool, bool) { return false; }
#endif
