// The lock states through X11's keyboard extension, in a file of its own: Xlib's macros
// (KeyPress, None, Bool) must not meet Qt's names elsewhere.
#include <QGuiApplication>
#include <QString>

#include "app/KeyboardLocks.h"

#ifdef KESTRIN_HAVE_XKB
#include <X11/XKBlib.h>
#endif

namespace {

#ifdef KESTRIN_HAVE_XKB
// The display Qt draws on, when it draws on X11.
Display* X11Display() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

// The indicator names, looked up once per display (the panes ask twice a second).
enum Indicator { kCaps, kNum, kScroll };
Atom IndicatorAtom(Display* display, Indicator indicator) {
  static Display* known = nullptr;
  static Atom atoms[3] = {None, None, None};
  if (known != display) {
    const char* const names[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};
    for (int i = 0; i < 3; ++i) atoms[i] = XInternAtom(display, names[i], True);
    known = display;
  }
  return atoms[indicator];
}

// The state of one keyboard indicator; false when the keyboard has no such indicator.
bool NamedIndicator(Display* display, Indicator indicator, bool* on) {
  const Atom atom = IndicatorAtom(display, indicator);
  if (atom == None) return false;
  Bool state = False;
  if (!XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr)) return false;
  *on = state;
  return true;
}
#endif

}  // namespace

std::optional<KeyboardLockStates> ReadKeyboardLocks() {
#ifdef KESTRIN_HAVE_XKB
  Display* display = X11Display();
  if (!display) return std::nullopt;
  KeyboardLockStates states;
  // A keyboard without Caps Lock's indicator (or a server without the extension) reports
  // nothing; one without the others has them off.
  if (!NamedIndicator(display, kCaps, &states.caps)) return std::nullopt;
  NamedIndicator(display, kNum, &states.num);
  NamedIndicator(display, kScroll, &states.scroll);
  return states;
#else
  return std::nullopt;
#endif
}
