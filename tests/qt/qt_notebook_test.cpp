// The notebook chooses its pages by caption.

#include <QTest>

#include "notebook.h"

using orbent::gui::Notebook;

class NotebookTest : public QObject {
  Q_OBJECT

 private slots:
  void FirstPageShowsAtStart();
  void ChoosesPageByCaption_data();
  void ChoosesPageByCaption();
};

void NotebookTest::FirstPageShowsAtStart() {
  Notebook notebook;
  notebook.AddPage(QStringLiteral("이용약관"));
  notebook.AddPage(QStringLiteral("주의사항"));
  QCOMPARE(notebook.currentIndex(), 0);
  QCOMPARE(notebook.ActivePageCaption(), QStringLiteral("이용약관"));
}

void NotebookTest::ChoosesPageByCaption_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("index");  // -1: nothing changes
  QTest::newRow("exact") << "beta" << 1;
  QTest::newRow("other letter case") << "BETA" << 1;
  QTest::newRow("first of two matches") << "alpha" << 0;
  QTest::newRow("Korean") << "패치" << 3;
  QTest::newRow("unknown") << "delta" << -1;
  QTest::newRow("empty") << "" << -1;
  QTest::newRow("prefix only") << "alp" << -1;
}

void NotebookTest::ChoosesPageByCaption() {
  QFETCH(QString, caption);
  QFETCH(int, index);
  Notebook notebook;
  notebook.AddPage(QStringLiteral("Alpha"));
  notebook.AddPage(QStringLiteral("beta"));
  notebook.AddPage(QStringLiteral("ALPHA"));
  notebook.AddPage(QStringLiteral("패치"));
  notebook.AddPage(QStringLiteral("Gamma"));
  notebook.setCurrentIndex(4);  // so "nothing changes" differs from "first page"

  QWidget* shown = notebook.ShowPage(caption);
  if (index < 0) {
    QVERIFY(shown == nullptr);
    QCOMPARE(notebook.currentIndex(), 4);
  } else {
    QCOMPARE(notebook.currentIndex(), index);
    QCOMPARE(shown, notebook.widget(index));
  }
}

QTEST_MAIN(NotebookTest)
#include "qt_notebook_test.moc"
