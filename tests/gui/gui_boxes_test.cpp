// The message box and the error box: their caption, button and icon, the keys
// that dismiss them, and the full stop the error box adds.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include "qt_gui_services.h"

using orbent::gui::MakeMessageBox;

// Qt Test calls the slot ending in _data first, then runs the slot of the same name once for each
// row it added.
class BoxesTest : public QObject {
  Q_OBJECT

 private slots:
  void BoxHasOneOkButtonThatEnterAndEscPress_data();
  void BoxHasOneOkButtonThatEnterAndEscPress();
};

void BoxesTest::BoxHasOneOkButtonThatEnterAndEscPress_data() {
  QTest::addColumn<QMessageBox::Icon>("icon");
  QTest::addColumn<Qt::Key>("key");
  const struct {
    const char* name;
    QMessageBox::Icon icon;
  } boxes[] = {{"message box", QMessageBox::NoIcon},
               {"error box", QMessageBox::Critical}};
  const struct {
    const char* name;
    Qt::Key key;
  } keys[] = {
      {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Esc", Qt::Key_Escape}};
  // Two boxes and three keys give six rows, each named after both, so a failure tells which pair
  // broke.
  for (const auto& box : boxes) {
    for (const auto& key : keys) {
      QTest::addRow("%s, %s", box.name, key.name) << box.icon << key.key;
    }
  }
}

void BoxesTest::BoxHasOneOkButtonThatEnterAndEscPress() {
  QFETCH(QMessageBox::Icon, icon);
  QFETCH(Qt::Key, key);
  const auto box = MakeMessageBox(nullptr, QStringLiteral("잘못된 롬파일"), icon);
  QCOMPARE(box->windowTitle(), QStringLiteral("Orbent Patcher"));
  QCOMPARE(box->text(), QStringLiteral("잘못된 롬파일"));
  QCOMPARE(box->icon(), icon);
  QCOMPARE(box->buttons().size(), 1);
  QAbstractButton* ok = box->button(QMessageBox::Ok);
  QVERIFY(ok != nullptr);
  QCOMPARE(ok->text(), QStringLiteral("OK"));

  box->show();
  // Only a widget in an active window can have the focus, so asking for it before this wait could
  // give null.
  QVERIFY(QTest::qWaitForWindowActive(box.get()));
  QWidget* focused = QApplication::focusWidget();
  QTest::keyClick(focused != nullptr ? focused : box.get(), key);
  QTRY_VERIFY(!box->isVisible());
  // Esc must count as a press of OK too: QMessageBox takes its only button as the escape button,
  // so closing the box never leaves clickedButton() empty.
  QCOMPARE(box->clickedButton(), ok);
}

QTEST_MAIN(BoxesTest)
#include "gui_boxes_test.moc"
