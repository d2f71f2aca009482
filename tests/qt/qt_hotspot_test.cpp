// The homepage hotspot: the frame shows strictly inside its rectangle, each
// press on it opens the homepage once, a browser that cannot start is
// reported, and an error on the way reaches the error box.

#include <QFrame>
#include <QImage>
#include <QTest>
#include <QWindow>
#include <stdexcept>

#include "form_fixture.h"
#include "homepage_url.h"
#include "window_cases.h"
#include "window_colors.h"

namespace {

const QPoint kOutside(10, 10);
const QPoint kInside(560, 368);

QUrl Homepage() { return QUrl(QString::fromUtf8(orbent::ui::HomepageUrl)); }

// The pointer goes through the window, as the platform's events do, so Qt
// itself decides which control gets each event, keeps the pressed control
// grabbing the pointer and makes double-clicks.
QWindow* Window(const FormFixture& f) { return f.form->windowHandle(); }

// Moves the pointer over the picture into the hotspot. Qt drops a move to
// where the pointer already is, so it starts outside.
void PointAtHotspot(const FormFixture& f) {
  QTest::mouseMove(Window(f), kOutside);
  QTest::mouseMove(Window(f), kInside);
}

}  // namespace

class HotspotTest : public QObject {
  Q_OBJECT

 private slots:
  void FrameShowsStrictlyInside_data();
  void FrameShowsStrictlyInside();
  void FrameHidesWhenPointerLeavesOverPicture();
  void FrameIsThinBlackLineAroundHotspot();
  void EachPressOpensHomepageOnce_data();
  void EachPressOpensHomepageOnce();
  void PressStartedOutsideOpensNothing();
  void BrowserThatCannotStartIsReported();
  void ErrorWhileOpeningReachesErrorBox();
};

void HotspotTest::FrameShowsStrictlyInside_data() {
  QTest::addColumn<QPoint>("pos");
  QTest::addColumn<bool>("shown");
  for (const orbent::testing::HotspotMove& c : orbent::testing::kHotspotMoves) {
    QTest::newRow(c.name) << QPoint(c.x, c.y) << c.shown;
  }
}

void HotspotTest::FrameShowsStrictlyInside() {
  QFETCH(QPoint, pos);
  QFETCH(bool, shown);
  FormFixture f;
  QVERIFY(f.Show());
  auto* frame = f.Control<QFrame>("Shape1");
  QTest::mouseMove(Window(f), kOutside);
  QVERIFY(!frame->isVisible());
  QTest::mouseMove(Window(f), pos);
  QCOMPARE(frame->isVisible(), shown);
}

void HotspotTest::FrameHidesWhenPointerLeavesOverPicture() {
  FormFixture f;
  QVERIFY(f.Show());
  auto* frame = f.Control<QFrame>("Shape1");
  PointAtHotspot(f);
  QVERIFY(frame->isVisible());
  QTest::mouseMove(Window(f), QPoint(470, 368));
  QVERIFY(!frame->isVisible());
}

void HotspotTest::FrameIsThinBlackLineAroundHotspot() {
  FormFixture f;
  QVERIFY(f.Show());
  PointAtHotspot(f);
  const QImage shot = f.form->grab().toImage();
  const orbent::ui::Rgb& c = orbent::ui::kHotspotFrameColor;
  const QColor black(c.red, c.green, c.blue);
  for (const QPoint edge :
       {QPoint(480, 368), QPoint(639, 368), QPoint(560, 352), QPoint(560, 383)}) {
    QVERIFY2(shot.pixelColor(edge) == black,
             qPrintable(QStringLiteral("edge %1,%2").arg(edge.x()).arg(edge.y())));
  }
  // One pixel wide, clear inside: the credit line shows through.
  QVERIFY(shot.pixelColor(481, 368) != black);
  QVERIFY(shot.pixelColor(560, 353) != black);
}

void HotspotTest::EachPressOpensHomepageOnce_data() {
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::addColumn<bool>("double_click");
  QTest::addColumn<int>("launches");
  QTest::newRow("left press") << Qt::LeftButton << false << 1;
  QTest::newRow("right press") << Qt::RightButton << false << 1;
  QTest::newRow("middle press") << Qt::MiddleButton << false << 1;
  QTest::newRow("double-click, two presses") << Qt::LeftButton << true << 2;
}

void HotspotTest::EachPressOpensHomepageOnce() {
  QFETCH(Qt::MouseButton, button);
  QFETCH(bool, double_click);
  QFETCH(int, launches);
  FormFixture f;
  QVERIFY(f.Show());
  PointAtHotspot(f);
  auto* frame = f.Control<QFrame>("Shape1");
  QVERIFY(frame->isVisible());

  if (double_click) {
    QTest::mouseDClick(Window(f), button, {}, kInside);
  } else {
    QTest::mouseClick(Window(f), button, {}, kInside);
  }
  QCOMPARE(f.services.opened_urls, QList<QUrl>(launches, Homepage()));
  QVERIFY(f.services.messages.isEmpty());
  QVERIFY(f.services.errors.isEmpty());
}

void HotspotTest::PressStartedOutsideOpensNothing() {
  FormFixture f;
  QVERIFY(f.Show());
  auto* frame = f.Control<QFrame>("Shape1");
  QTest::mouseMove(Window(f), kOutside);
  QTest::mouseMove(Window(f), QPoint(400, 368));
  QVERIFY(!frame->isVisible());
  QTest::mousePress(Window(f), Qt::LeftButton, {}, QPoint(400, 368));
  QTest::mouseMove(Window(f), kInside);
  QVERIFY(frame->isVisible());  // the picture keeps the pointer during the drag
  QTest::mouseRelease(Window(f), Qt::LeftButton, {}, kInside);
  QVERIFY(f.services.opened_urls.isEmpty());
}

void HotspotTest::BrowserThatCannotStartIsReported() {
  FormFixture f;
  f.services.browser_starts = false;
  QVERIFY(f.Show());
  PointAtHotspot(f);
  QTest::mouseClick(Window(f), Qt::LeftButton, {}, kInside);
  QCOMPARE(f.services.opened_urls.size(), 1);
  QCOMPARE(f.services.messages, QStringList{QStringLiteral("익스플로러 실행 실패")});
  QVERIFY(f.services.errors.isEmpty());
}

void HotspotTest::ErrorWhileOpeningReachesErrorBox() {
  FormFixture f;
  f.services.on_open_url = [] { throw std::runtime_error("Browser refused"); };
  QVERIFY(f.Show());
  PointAtHotspot(f);
  auto* frame = f.Control<QFrame>("Shape1");
  QVERIFY(frame->isVisible());
  QTest::mouseClick(Window(f), Qt::LeftButton, {}, kInside);
  QCOMPARE(f.services.errors, QStringList{QStringLiteral("Browser refused.")});
  QVERIFY(f.services.messages.isEmpty());
  // The window goes on as it was, and the next press is handled again.
  QVERIFY(f.form->isVisible());
  QCOMPARE(f.ActivePage(), QStringLiteral("이용약관"));
  QVERIFY(frame->isVisible());
  f.services.on_open_url = nullptr;
  QTest::mouseClick(Window(f), Qt::LeftButton, {}, kInside);
  QCOMPARE(f.services.opened_urls.size(), 2);
  QCOMPARE(f.services.errors.size(), 1);
}

QTEST_MAIN(HotspotTest)
#include "qt_hotspot_test.moc"
