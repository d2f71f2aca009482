// A build that carries the stand-in patch says so on the window; a build with
// the real translation shows the window without that line.

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include "Unit1.h"
#include "fake_gui_services.h"
#include "orbent/build_info.h"
#include "window_colors.h"

class StandInTest : public QObject {
  Q_OBJECT

 private slots:
  void WindowMarksStandInPatch_data();
  void WindowMarksStandInPatch();
  void ThisBuildMarksItsOwnPatch();
};

void StandInTest::WindowMarksStandInPatch_data() {
  QTest::addColumn<bool>("stand_in");
  QTest::newRow("stand-in patch") << true;
  QTest::newRow("real patch") << false;
}

void StandInTest::WindowMarksStandInPatch() {
  QFETCH(bool, stand_in);
  FakeGuiServices services;
  orbent::gui::TForm1 form(services, stand_in);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  auto* line = form.findChild<QLabel*>(QStringLiteral("Label2"));
  QCOMPARE(line != nullptr, stand_in);
  if (!stand_in) return;
  QVERIFY(line->isVisible());
  QVERIFY(line->text().contains(QStringLiteral("대체 패치")));
  // Whole and readable: the text fits its line, which lies inside the window
  // and above the notebook.
  QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->width());
  QVERIFY(form.rect().contains(line->geometry()));
  QVERIFY(!line->geometry().intersects(
      form.findChild<QWidget*>(QStringLiteral("Notebook1"))->geometry()));
  // Drawn in the shared colour, which the window's panel is not: at its
  // left end, clear of the centred text.
  const orbent::ui::Rgb& notice = orbent::ui::kStandInNoticeColor;
  const QImage shot = form.grab().toImage();
  QCOMPARE(shot.pixelColor(line->geometry().topLeft() + QPoint(2, 2)),
           QColor(notice.red, notice.green, notice.blue));
}

// The window as the program makes it follows the build: this suite is built
// with the generated stand-in unless ORBENT_PATCH_FILE named another patch.
void StandInTest::ThisBuildMarksItsOwnPatch() {
  FakeGuiServices services;
  orbent::gui::TForm1 form(services);
  QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label2")) != nullptr,
           orbent::EmbeddedPatchIsStandIn());
}

QTEST_MAIN(StandInTest)
#include "qt_stand_in_test.moc"
