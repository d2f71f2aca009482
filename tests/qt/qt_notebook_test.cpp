// The notebook chooses its pages by caption.

#include <QTest>

#include "notebook.h"

using orbent::gui::Notebook;

class NotebookTest : public QObject {
  Q_OBJECT

 private slots:
  void FirstPageShowsAtStart();
  void ShowsThePageItsCaptionNames();
};

void NotebookTest::FirstPageShowsAtStart() {
  Notebook notebook;
  notebook.AddPage(QStringLiteral("이용약관"));
  notebook.AddPage(QStringLiteral("주의사항"));
  QCOMPARE(notebook.currentIndex(), 0);
  QCOMPARE(notebook.ActivePageCaption(), QStringLiteral("이용약관"));
}

// Which caption names which page is ui::FindPage's, tested with ui_common;
// here only that the notebook shows the page it names, and nothing else.
void NotebookTest::ShowsThePageItsCaptionNames() {
  Notebook notebook;
  notebook.AddPage(QStringLiteral("Alpha"));
  notebook.AddPage(QStringLiteral("패치"));
  notebook.AddPage(QStringLiteral("Gamma"));
  notebook.setCurrentIndex(2);  // so "nothing changes" differs from "first page"

  QVERIFY(notebook.ShowPage(QStringLiteral("delta")) == nullptr);
  QCOMPARE(notebook.currentIndex(), 2);
  QCOMPARE(notebook.ShowPage(QStringLiteral("패치")), notebook.widget(1));
  QCOMPARE(notebook.currentIndex(), 1);
  QCOMPARE(notebook.ActivePageCaption(), QStringLiteral("패치"));
}

QTEST_MAIN(NotebookTest)
#include "qt_notebook_test.moc"
