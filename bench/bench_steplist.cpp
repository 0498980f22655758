// The work-step list of a long lesson: showing it (the list command refills it from the steps and
// shows it, until its last row is laid out and scrolled into view) and adding one step while it
// shows. Baseline: a plain QListWidget of the same lines, one row each (no wrapping), filled in
// one go and scrolled to its end, the least Qt does to show so many rows. Without a display the
// benchmark runs on Qt's offscreen platform.
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "BenchUtil.h"
#include "app/ListDialog.h"
#include "platform/Cp932.h"
#include "scene/StepLog.h"
#include "scene/StepTexts.h"

namespace {

constexpr int kDeadlineMs = 60000;

// A lesson of `steps` steps as a document brings them (no lines until the list is shown): a
// tenth name a model of 40 words, numbered, a third are moves by a distance of their own (rows of
// two or three lines), the rest ask for the sphere command; so nearly every row is a text of its
// own, laid out on its own.
void FillSteps(CCentigrade& scene, int steps) {
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
  scene.m_steps.clear();
  scene.m_steps.emplace_back(kStepOpenDocument, 0.0f, 0.0f, 0.0f, CString(), kPanelNone, CString());
  for (int i = 1; i < steps; ++i) {
    const float distance = 0.25f * static_cast<float>(i);
    if (i % 10 == 5)
      scene.m_steps.emplace_back(kStepModelName, 0.0f, 0.0f, 0.0f, CString((words + std::to_string(i)).c_str()),
                                 kPanelNone, CString());
    else if (i % 3 == 0)
      scene.m_steps.emplace_back(kStepMoveDrag, distance, -distance, 3.0f, CString(), kPanelMove, CString());
    else
      scene.m_steps.emplace_back(kStepSphereCommand, 0.0f, 0.0f, 0.0f, CString(), kPanelSphere, CString());
  }
  scene.m_currentStep = steps - 1;
}

// Waits for `shown`; a list that never shows ends the benchmark with a message.
void WaitFor(const std::function<bool()>& shown, const char* what) {
  if (QTest::qWaitFor(shown, kDeadlineMs)) return;
  std::fprintf(stderr, "%s: not shown within %d ms\n", what, kDeadlineMs);
  std::exit(1);
}

bool LastRowShows(QListWidget* list) {
  if (list->count() == 0) return false;
  const QRect last = list->visualItemRect(list->item(list->count() - 1));
  // Its height in view (the plain list's rows run past its width).
  return last.isValid() && last.top() >= 0 && last.bottom() <= list->viewport()->rect().bottom();
}

struct Figures {
  double show = 1e300, add = 1e300;
};

// Our list: the list command on a hidden window, then one step recorded while it shows.
Figures Ours(int steps) {
  CCentigrade scene;
  StepLog log(scene);
  auto dialog = std::make_unique<CListDialog>(log);
  log.m_list = dialog.get();
  FillSteps(scene, steps);
  auto* list = dialog->findChild<QListWidget*>("workSteps");
  Figures figures;
  QElapsedTimer clock;
  clock.start();
  log.ToggleWorkStepList();
  WaitFor([&] { return list->count() == steps && LastRowShows(list); }, "the step list");
  figures.show = clock.nsecsElapsed() / 1e9;
  clock.restart();
  log.AddWorkStep(kStepBoxCommand, 0, 0, 0, CString());
  WaitFor([&] { return list->count() == steps + 1 && LastRowShows(list); }, "the added step");
  figures.add = clock.nsecsElapsed() / 1e9;
  log.m_list = nullptr;
  return figures;
}

// The baseline: the same lines in a plain list of the same size.
Figures Plain(int steps, const QSize& size) {
  CCentigrade scene;
  FillSteps(scene, steps);
  QStringList lines;
  for (const COperation& step : scene.m_steps)
    lines << QString::fromUtf8(kestrin::Cp932ToUtf8(BuildWorkStepText(step)));
  QListWidget list;
  list.resize(size);
  Figures figures;
  QElapsedTimer clock;
  clock.start();
  list.addItems(lines);
  list.show();
  list.scrollToBottom();
  WaitFor([&] { return list.isVisible() && LastRowShows(&list); }, "the plain list");
  figures.show = clock.nsecsElapsed() / 1e9;
  clock.restart();
  list.addItem(lines.value(1));
  list.scrollToBottom();
  WaitFor([&] { return LastRowShows(&list); }, "the plain list's added line");
  figures.add = clock.nsecsElapsed() / 1e9;
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform says at every show that it cannot raise or size the window: two lines
  // a run that would bury the figures.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (text.startsWith(QLatin1String("This plugin does not support"))) return;
    if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
  });
  QApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QSize size;
  {
    CCentigrade scene;
    StepLog log(scene);
    CListDialog dialog(log);
    size = dialog.size();
  }
  for (const int steps : {20, 200, 2000, 20000}) {
    // The two sides take turns; the best of five of each.
    Figures ours, plain;
    for (int round = 0; round < 5; ++round) {
      const Figures a = Ours(steps), b = Plain(steps, size);
      ours = {std::min(ours.show, a.show), std::min(ours.add, a.add)};
      plain = {std::min(plain.show, b.show), std::min(plain.add, b.add)};
    }
    // The goals hold for long lessons; a short list's figures are mostly the window's own show.
    char what[64];
    std::snprintf(what, sizeof what, "show %d steps", steps);
    if (steps >= 2000)
      bench::Report(what, ours.show, "plain list of the lines", plain.show, 3.0);
    else
      bench::ReportBeside(what, ours.show, "plain list of the lines", plain.show);
    std::snprintf(what, sizeof what, "add a step to %d", steps);
    if (steps >= 2000)
      bench::Report(what, ours.add, "plain list of the lines", plain.add, 3.0);
    else
      bench::ReportBeside(what, ours.add, "plain list of the lines", plain.add);
  }
  return 0;
}
