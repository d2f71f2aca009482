// The window and its page flow: start, Agree, OK, Disagree and closing.

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "form_fixture.h"

// Checks the window through a fresh FormFixture in each test, so no page, focus or scroll position
// carries over from one test to the next. Tests that press Agree or Disagree first show the window
// and scroll the terms to their end, since both buttons start disabled and ignore clicks until
// then. Results are read back from the controls, the focused widget and the window itself.
class PageFlowTest : public QObject {
  Q_OBJECT

 private slots:
  void StartsOnTermsWithFocusInTermsPane();
  void WindowIsFixedAndMinimisable();
  void ControlsUseKoreanCapableFontAt12Pixels();
  void PaneTextsKeepTheirLines_data();
  void PaneTextsKeepTheirLines();
  void AgreeAndOkLeadToPatchPage();
  void DisagreeClosesWindow();
  void WindowClosesWhileTermsAreLocked();
  void UnknownCaptionChangesNothing();
};

void PageFlowTest::StartsOnTermsWithFocusInTermsPane() {
  FormFixture f;
  QVERIFY(f.Show());
  QCOMPARE(f.ActivePage(), QStringLiteral("이용약관"));
  // focusWidget() is null while no window of the program is active, so this holds only once Show()
  // has made the window active.
  QCOMPARE(QApplication::focusWidget(), f.Control<QTextEdit>("RichEdit1"));
  QVERIFY(!f.Control<QPushButton>("Button1")->isEnabled());
  QVERIFY(!f.Control<QPushButton>("Button2")->isEnabled());
  QVERIFY(!f.Control<QPushButton>("Button5")->isEnabled());
  QVERIFY(f.Control<QLineEdit>("Edit1")->text().isEmpty());
}

void PageFlowTest::WindowIsFixedAndMinimisable() {
  FormFixture f;
  QVERIFY(f.Show());
  QCOMPARE(f.form->windowTitle(), QStringLiteral("Orbent Patcher"));
  QCOMPARE(f.form->size(), QSize(640, 384));
  // Equal minimum and maximum sizes are what fix the window; the size check alone would also pass
  // for a resizable one.
  QCOMPARE(f.form->minimumSize(), QSize(640, 384));
  QCOMPARE(f.form->maximumSize(), QSize(640, 384));
  const Qt::WindowFlags flags = f.form->windowFlags();
  QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  // The pictures travel inside the program.
  QCOMPARE(f.Control<QLabel>("Image1")->pixmap().size(), QSize(640, 384));
  // QIcon does not scale a smaller picture up, so 48 by 48 comes back only if the icon holds a
  // picture at least that large.
  for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48)}) {
    QCOMPARE(f.form->windowIcon().pixmap(size).size(), size);
  }
}

void PageFlowTest::ControlsUseKoreanCapableFontAt12Pixels() {
  FormFixture f;
  // The font actually resolved, not the one asked for: a missing fallback
  // would show the Korean captions as boxes.
  const QFontInfo info(f.Control<QTextEdit>("RichEdit1")->font());
  QVERIFY2(info.family() == QStringLiteral("굴림") ||
               info.family() == QStringLiteral("NanumGothic"),
           qPrintable(info.family()));
  QCOMPARE(info.pixelSize(), 12);
}

// Qt Test pairs this with the test by the _data suffix and runs the test once for each row.
void PageFlowTest::PaneTextsKeepTheirLines_data() {
  QTest::addColumn<QString>("pane");
  QTest::addColumn<int>("lines");
  QTest::addColumn<QList<int>>("ending_in_space");  // 1-based line numbers
  QTest::newRow("terms") << "RichEdit1" << 14 << QList<int>{};
  QTest::newRow("notice") << "RichEdit2" << 16 << QList<int>{9, 10};
  QTest::newRow("release notes") << "RichEdit3" << 9 << QList<int>{};
}

void PageFlowTest::PaneTextsKeepTheirLines() {
  QFETCH(QString, pane);
  QFETCH(int, lines);
  QFETCH(QList<int>, ending_in_space);
  FormFixture f;
  // split() keeps empty parts, so blank lines count: 14 lines mean 13 line breaks.
  const QStringList text =
      f.Control<QTextEdit>(qPrintable(pane))->toPlainText().split(QLatin1Char('\n'));
  QCOMPARE(text.size(), lines);
  for (int i = 0; i < text.size(); ++i) {
    QVERIFY2(text[i].endsWith(QLatin1Char(' ')) == ending_in_space.contains(i + 1),
             qPrintable(QStringLiteral("line %1: \"%2\"").arg(i + 1).arg(text[i])));
  }
}

void PageFlowTest::AgreeAndOkLeadToPatchPage() {
  FormFixture f;
  QVERIFY(f.Show());
  f.ScrollTermsToEnd();
  QTest::mouseClick(f.Control<QPushButton>("Button1"), Qt::LeftButton);
  QCOMPARE(f.ActivePage(), QStringLiteral("주의사항"));
  QCOMPARE(QApplication::focusWidget(), f.Control<QTextEdit>("RichEdit2"));
  QTest::mouseClick(f.Control<QPushButton>("Button3"), Qt::LeftButton);
  QCOMPARE(f.ActivePage(), QStringLiteral("패치"));
  // Each page change must also move the focus to the new page's pane.
  QCOMPARE(QApplication::focusWidget(), f.Control<QTextEdit>("RichEdit3"));
  QVERIFY(f.form->isVisible());
}

void PageFlowTest::DisagreeClosesWindow() {
  FormFixture f;
  QVERIFY(f.Show());
  f.ScrollTermsToEnd();
  QTest::mouseClick(f.Control<QPushButton>("Button2"), Qt::LeftButton);
  QVERIFY(!f.form->isVisible());
}

void PageFlowTest::WindowClosesWhileTermsAreLocked() {
  FormFixture f;
  QVERIFY(f.Show());
  QVERIFY(f.form->close());  // the close box and Alt+F4 end here
  QVERIFY(!f.form->isVisible());
}

void PageFlowTest::UnknownCaptionChangesNothing() {
  FormFixture f;
  QVERIFY(f.Show());
  f.ScrollTermsToEnd();
  QTest::mouseClick(f.Control<QPushButton>("Button1"), Qt::LeftButton);
  // Taken on the second page, so that falling back to the first page would show as a change.
  QWidget* focused = QApplication::focusWidget();
  f.form->ShowPage(QStringLiteral("없는 페이지"));
  QCOMPARE(f.ActivePage(), QStringLiteral("주의사항"));
  QCOMPARE(QApplication::focusWidget(), focused);
}

QTEST_MAIN(PageFlowTest)
#include "qt_page_flow_test.moc"
