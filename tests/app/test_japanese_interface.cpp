// The interface speaks Japanese: Qt's own dialogs, buttons and menus, every reason a failure
// gives, and dialog titles exactly as written.
#include <QAbstractButton>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QStatusBar>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>
#include <cerrno>
#include <cstring>
#include <functional>

#include "DialogProbe.h"
#include "FrameParts.h"
#include "ShellFixture.h"
#include "X11Probe.h"
#include "app/DocumentCommands.h"
#include "app/KeyboardLocks.h"
#include "app/ListDialog.h"
#include "app/MainFrame.h"
#include "support/Waiting.h"

using fixtures::Japanese;
using fixtures::ShellTest;
using fixtures::WhenModal;

namespace {

// The captions of a window a user reads: its labels, its buttons and its buttons' tips.
QStringList Captions(QWidget* window) {
  QStringList captions;
  // findChildren searches recursively, so labels inside nested widgets count too. Hidden labels
  // and labels of only whitespace are dropped, since they give the reader nothing to read.
  for (QLabel* label : window->findChildren<QLabel*>())
    if (label->isVisible() && !label->text().trimmed().isEmpty()) captions << label->text();
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    // Hidden buttons are skipped. A visible button adds its text and its tooltip as separate
    // entries, and either one is left out when empty.
    if (!button->isVisible()) continue;
    if (!button->text().isEmpty()) captions << button->text();
    if (!button->toolTip().isEmpty()) captions << button->toolTip();
  }
  return captions;
}

// Returns, in their original order, the captions that fail the Japanese check and are not in the
// allowed list. An empty result means the window passed, and the same list is printed as the
// failure message.
QStringList NotJapanese(const QStringList& captions, const QStringList& allowed = {}) {
  QStringList english;
  for (const QString& caption : captions)
    if (!Japanese(caption) && !allowed.contains(caption)) english << caption;
  return english;
}

}  // namespace

TEST_F(ShellTest, QtsOwnDialogsButtonsAndMenusSpeakJapanese) {
  CMainFrame& frame = Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  // The prompts are called directly with the frame as parent, so each modal window they open is
  // caught by the WhenModal callback registered just before the call.
  const ShellPrompts prompts = DefaultShellPrompts();

  // The save prompt.
  QStringList buttons;
  QString title;
  // The callback runs while the box is modal, and rejecting it closes the box so that askToSave
  // returns. Unlike Captions, this gathers every button's text, hidden buttons included.
  WhenModal([&](QWidget* box) {
    title = box->windowTitle();
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) buttons << button->text();
    static_cast<QMessageBox*>(box)->reject();
  });
  prompts.askToSave(&frame, QString::fromUtf8("無題"));
  EXPECT_EQ(buttons.size(), 3);
  EXPECT_TRUE(NotJapanese(buttons).isEmpty()) << NotJapanese(buttons).join(", ").toStdString();
  EXPECT_EQ(title, "Kestrin");

  // The file dialogs, opening and saving.
  for (const bool save : {false, true}) {
    QStringList captions;
    WhenModal([&](QWidget* dialog) {
      title = dialog->windowTitle();
      captions = Captions(dialog);
      static_cast<QDialog*>(dialog)->reject();
    });
    int filter = 0;
    EXPECT_TRUE(prompts.fileName(&frame, save, QString::fromUtf8(kSaveFilter), &filter).isEmpty());
    // Cancelling must give an empty file name. More than four captions are required so that a
    // dialog showing almost nothing cannot pass the language check with no words to judge.
    EXPECT_GT(captions.size(), 4) << save;
    EXPECT_TRUE(NotJapanese(captions).isEmpty()) << NotJapanese(captions).join(", ").toStdString();
    EXPECT_TRUE(Japanese(title)) << title.toStdString();
  }

  // The colour dialog of the background colour command.
  QStringList captions;
  WhenModal([&](QWidget* dialog) {
    title = dialog->windowTitle();
    captions = Captions(dialog);
    static_cast<QDialog*>(dialog)->reject();
  });
  frame.Action(ID_BACKGROUND_COLOR)->trigger();
  EXPECT_EQ(title, QString::fromUtf8("色の設定"));
  EXPECT_GT(captions.size(), 8);
  // "OK" and "&HTML:" pass exactly as written. Every other caption of the colour dialog must pass
  // the Japanese check.
  EXPECT_TRUE(NotJapanese(captions, {"OK", "&HTML:"}).isEmpty())
      << NotJapanese(captions, {"OK", "&HTML:"}).join(", ").toStdString();

  // A field's context menu.
  QLineEdit field;
  // The caller owns the menu that createStandardContextMenu returns, so the unique_ptr deletes it.
  // Separators carry no text and are left out before counting.
  std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
  QStringList entries;
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) entries << action->text();
  EXPECT_GE(entries.size(), 6);
  EXPECT_TRUE(NotJapanese(entries).isEmpty()) << NotJapanese(entries).join(", ").toStdString();
}

TEST_F(ShellTest, WindowTitlesReachTheScreenExactlyAsWritten) {
  CMainFrame& frame = Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, fixtures::kWindowDeadlineMs));
  // An empty optional from X11WindowTitle skips the test. Otherwise the title as X11 holds it is
  // compared byte for byte.
  if (!X11WindowTitle(&frame)) GTEST_SKIP() << "not on X11";
  EXPECT_EQ(X11WindowTitle(&frame)->toStdString(), "無題 - VelmarKestrin 1.0");

  frame.Action(ID_VIEW_WORKSTEP_LIST)->trigger();  // the step list
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fixtures::StepListWindow(frame), fixtures::kWindowDeadlineMs));
  // value_or turns a missing title into an empty string, so the comparison fails instead of
  // reading an empty optional.
  EXPECT_EQ(X11WindowTitle(fixtures::StepListWindow(frame)).value_or("").toStdString(),
            "作業工程(ダブルクリックで工程削除)");

  // The title is read inside the callback, while the About dialog still exists, because rejecting
  // it closes the window.
  std::optional<QString> about;
  WhenModal([&](QWidget* dialog) {
    about = X11WindowTitle(dialog);
    static_cast<QDialog*>(dialog)->reject();
  });
  frame.Action(ID_APP_ABOUT)->trigger();
  EXPECT_EQ(about.value_or("").toStdString(), "バージョン情報 Kestrin");
}

TEST_F(ShellTest, FailuresToOpenAndSaveGiveTheirReasonInJapanese) {
  CMainFrame& frame = Start();
  // This is the C library's own text for a missing file. The save checks below require that it
  // never appears in a message.
  const std::string missing = std::strerror(ENOENT);
  struct Case {
    QString path;
    const char* reason;
  };
  // Three cases are built on disk: a file of bytes that are not a document, a zero-length file,
  // and a directory with the document extension. The missing path is never created.
  QFile damaged(Path("damaged.velmar"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("not a document at all");
  damaged.close();
  QFile empty(Path("empty.velmar"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  ASSERT_TRUE(QDir().mkpath(Path("folder.velmar")));
  const Case opens[] = {
      {Path("missing.velmar"), "ファイルまたはフォルダーが見つかりません。"},
      {Path("folder.velmar"), "フォルダーです。ファイルを指定してください。"},
      {Path("damaged.velmar"), "ファイルの内容が正しくないか、壊れています。"},
      {Path("empty.velmar"), "ファイルが空です。"},
  };
  for (const Case& c : opens) {
    // Cleared on each round so that exactly one message per failed open can be asserted.
    messages.clear();
    EXPECT_FALSE(frame.Document().OpenDocumentFile(c.path));
    ASSERT_EQ(messages.size(), 1) << c.path.toStdString();
    // Each message has three lines: the heading, the path with native separators, and the reason
    // for its case.
    EXPECT_EQ(messages[0].toStdString(),
              "ファイルを開けませんでした。\n" + QDir::toNativeSeparators(c.path).toStdString() + "\n" + c.reason);
  }

  // Saving, and exporting, into a folder that is not there.
  struct Save {
    int filter;
    const char* heading;
  };
  const Save saves[] = {
      {1, "ファイルを保存できませんでした。"},
      {2, "FBXファイルを保存できませんでした。"},
      {3, "MQOファイルを保存できませんでした。"},
  };
  for (const Save& s : saves) {
    messages.clear();
    // Each filter number is paired with the heading its failure message must start with.
    chosenFilter = s.filter;
    // The folder does not exist, so the save fails with the missing-path reason. The folder's
    // name, space included, must still appear in the message.
    chosenPath = Path("no folder/model");
    frame.Action(ID_FILE_SAVE_AS)->trigger();
    ASSERT_EQ(messages.size(), 1) << s.filter;
    EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8(s.heading))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QString::fromUtf8("\nファイルまたはフォルダーが見つかりません。")))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("no folder")) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QString::fromStdString(missing))) << messages[0].toStdString();
  }
}

TEST_F(ShellTest, LockPanesFollowTheKeyboard) {
  CMainFrame& frame = Start();
  // A null result fails the assertion before any pane is used.
  CLockIndicators* locks = fixtures::Part<CLockIndicators>(*frame.statusBar());
  ASSERT_TRUE(locks);
  QLabel* capsPane = fixtures::Part<QLabel>(*frame.statusBar(), "CAP");
  QLabel* numPane = fixtures::Part<QLabel>(*frame.statusBar(), "NUM");
  QLabel* scrollPane = fixtures::Part<QLabel>(*frame.statusBar(), "SCRL");
  ASSERT_TRUE(capsPane && numPane && scrollPane);
  EXPECT_EQ(capsPane->text(), "CAP");
  EXPECT_EQ(numPane->text(), "NUM");
  EXPECT_EQ(scrollPane->text(), "SCRL");
  // The states are read before any change so that each lock can be put back: the last value tried
  // in the loop below is the one it had here.
  const std::optional<KeyboardLockStates> before = ReadKeyboardLocks();
  if (!before) {
    // Where the platform says nothing, the panes stay grey.
    locks->Refresh();
    EXPECT_FALSE(capsPane->isEnabled());
    EXPECT_FALSE(numPane->isEnabled());
    GTEST_SKIP() << "the platform reports no lock states";
  }
  for (const bool caps : {true, false}) {
    QLabel* pane = caps ? capsPane : numPane;
    const bool was = caps ? before->caps : before->num;
    // Each lock is turned on, then off, then back to its starting state, and the pane's enabled
    // flag must follow each change.
    for (const bool on : {true, false, was}) {
      ASSERT_TRUE(X11SetLock(caps, on));
      // The server applies the lock on its own time: wait until the keyboard says so.
      QElapsedTimer clock;
      clock.start();
      for (;;) {
        const std::optional<KeyboardLockStates> now = ReadKeyboardLocks();
        // The wait ends when the keyboard reports the wanted state or once the window deadline
        // passes. In the second case the expectation below reports the mismatch instead of the
        // test hanging.
        if ((now && (caps ? now->caps : now->num) == on) || clock.elapsed() > fixtures::kWindowDeadlineMs) break;
        QTest::qWait(10);
      }
      // Refresh is called by hand so that the pane shows the state just read.
      locks->Refresh();
      EXPECT_EQ(pane->isEnabled(), on) << (caps ? "CAP " : "NUM ") << on;
    }
  }
}
