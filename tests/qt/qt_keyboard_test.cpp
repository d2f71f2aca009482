// The keyboard: Enter or Space presses the focused button and nothing else;
// with the focus in a pane Enter and Esc press no button; a pane with the
// focus shows it.

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "form_fixture.h"

namespace {

// Brings the window to `page` with every button of it enabled: the terms
// unlocked, or on the patch page `rom` chosen so that Patch is enabled.
void GoToPage(FormFixture& f, int page, const QString& rom) {
  f.ScrollTermsToEnd();
  f.GoToPage(page);
  if (page == 2) {
    f.services.file_answers.push_back(rom);
    QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);
  }
}

const char* const kPages[] = {"terms", "notice", "patch"};
const char* const kPanes[] = {"RichEdit1", "RichEdit2", "RichEdit3"};
const char* const kButtons[] = {"Button1", "Button3", "Button4"};

}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void FocusedButtonIsPressedByKey_data();
  void FocusedButtonIsPressedByKey();
  void KeysInPanePressNoButton_data();
  void KeysInPanePressNoButton();
  void PaneShowsFocus_data();
  void PaneShowsFocus();
};

void KeyboardTest::FocusedButtonIsPressedByKey_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<QString>("button");
  QTest::addColumn<Qt::Key>("key");
  QTest::addColumn<QString>("page_after");  // "" when the window closes
  QTest::addColumn<int>("dialog_runs");     // Browse pressed
  QTest::addColumn<int>("job_messages");    // Patch pressed
  const struct {
    const char* name;
    Qt::Key key;
  } keys[] = {
      {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}};
  for (const auto& k : keys) {
    QTest::addRow("Agree, %s", k.name) << 0 << "Button1" << k.key << "주의사항" << 0 << 0;
    QTest::addRow("Disagree, %s", k.name) << 0 << "Button2" << k.key << "" << 0 << 0;
    QTest::addRow("OK, %s", k.name) << 1 << "Button3" << k.key << "패치" << 0 << 0;
    QTest::addRow("Browse, %s", k.name) << 2 << "Button4" << k.key << "패치" << 2 << 0;
    // The chosen ROM has another title: the job says so.
    QTest::addRow("Patch, %s", k.name) << 2 << "Button5" << k.key << "패치" << 1 << 1;
  }
}

void KeyboardTest::FocusedButtonIsPressedByKey() {
  QFETCH(int, page);
  QFETCH(QString, button);
  QFETCH(Qt::Key, key);
  QFETCH(QString, page_after);
  QFETCH(int, dialog_runs);
  QFETCH(int, job_messages);
  QTemporaryDir temp;
  const QString rom = temp.filePath(QStringLiteral("other.gba"));
  QVERIFY(WriteRom(rom, "OTHERGAME"));
  FormFixture f;
  QVERIFY(f.Show());
  GoToPage(f, page, rom);
  auto* target = f.Control<QPushButton>(qPrintable(button));
  target->setFocus(Qt::TabFocusReason);
  QCOMPARE(QApplication::focusWidget(), target);

  QTest::keyClick(target, key);

  if (page_after.isEmpty()) {
    QVERIFY(!f.form->isVisible());
  } else {
    QVERIFY(f.form->isVisible());
    QCOMPARE(f.ActivePage(), page_after);
  }
  QCOMPARE(f.services.dialog_folders.size(), dialog_runs);
  QCOMPARE(f.services.messages.size(), job_messages);
  if (job_messages > 0) {
    QCOMPARE(f.services.messages.front(),
             QStringLiteral("잘못된 롬파일을 선택하셨습니다."));
  }
  QVERIFY(f.services.errors.isEmpty());
}

void KeyboardTest::KeysInPanePressNoButton_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<Qt::Key>("key");
  const struct {
    const char* name;
    Qt::Key key;
  } keys[] = {
      {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Esc", Qt::Key_Escape}};
  for (int page = 0; page < 3; ++page) {
    for (const auto& k : keys) {
      QTest::addRow("%s page, %s", kPages[page], k.name) << page << k.key;
    }
  }
}

// No button is a default or cancel button: with every button of the page
// enabled and the focus in the pane, Enter and Esc press none of them.
void KeyboardTest::KeysInPanePressNoButton() {
  QFETCH(int, page);
  QFETCH(Qt::Key, key);
  FormFixture f;
  QVERIFY(f.Show());
  GoToPage(f, page, QStringLiteral("/nowhere/rom.gba"));
  auto* pane = f.Control<QTextEdit>(kPanes[page]);
  pane->setFocus(Qt::TabFocusReason);
  const QString page_before = f.ActivePage();
  const qsizetype dialogs_before = f.services.dialog_folders.size();

  QTest::keyClick(pane, key);

  QCOMPARE(f.ActivePage(), page_before);
  QVERIFY(f.form->isVisible());
  QCOMPARE(f.services.dialog_folders.size(), dialogs_before);  // no Browse
  QVERIFY(f.services.messages.isEmpty());                      // no Patch
  QVERIFY(f.services.errors.isEmpty());
}

void KeyboardTest::PaneShowsFocus_data() {
  QTest::addColumn<int>("page");
  for (int page = 0; page < 3; ++page) QTest::newRow(kPages[page]) << page;
}

// What a person sees: the pane drawn with the focus differs from the pane
// drawn without it, by the highlight colour inside its border, and the line
// survives scrolling.
void KeyboardTest::PaneShowsFocus() {
  QFETCH(int, page);
  FormFixture f;
  QVERIFY(f.Show());
  GoToPage(f, page, QStringLiteral("/nowhere/rom.gba"));
  auto* pane = f.Control<QTextEdit>(kPanes[page]);
  QWidget* viewport = pane->viewport();
  const QColor highlight = pane->palette().color(QPalette::Highlight);
  const QPoint top_left = viewport->mapTo(pane, QPoint(0, 0));

  pane->setFocus(Qt::TabFocusReason);
  QTRY_VERIFY(pane->hasFocus());
  pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
  const QImage focused = pane->grab().toImage();
  QCOMPARE(focused.pixelColor(top_left + QPoint(0, viewport->height() / 2)), highlight);
  QCOMPARE(focused.pixelColor(top_left + QPoint(viewport->width() / 2, 0)), highlight);

  f.Control<QPushButton>(kButtons[page])->setFocus(Qt::TabFocusReason);
  QTRY_VERIFY(!pane->hasFocus());
  const QImage unfocused = pane->grab().toImage();
  QVERIFY(unfocused.pixelColor(top_left + QPoint(0, viewport->height() / 2)) !=
          highlight);
  QVERIFY(focused != unfocused);
}

QTEST_MAIN(KeyboardTest)
#include "qt_keyboard_test.moc"
