// The background is drawn from the picture made for the window's scale, in
// the screen's own pixels: the test runs at 100%, 150% and 200%.

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include "form_fixture.h"

// Checks that each embedded background loads at its expected pixel size, then that Image1 in the
// shown window holds exactly the pixels of the one for the current device pixel ratio. One run
// compares the window at a single scale, so covering all three takes a run at each.
class BackgroundTest : public QObject {
  Q_OBJECT

 private slots:
  void EachPictureIsDrawnForItsScale_data();
  void EachPictureIsDrawnForItsScale();
  void TheWindowShowsThePictureMadeForItsScale();
};

void BackgroundTest::EachPictureIsDrawnForItsScale_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QSize>("size");
  QTest::newRow("100%") << QStringLiteral("background.jpg") << QSize(640, 384);
  QTest::newRow("150%") << QStringLiteral("background-150.jpg") << QSize(960, 576);
  QTest::newRow("200%") << QStringLiteral("background-200.jpg") << QSize(1280, 768);
}

void BackgroundTest::EachPictureIsDrawnForItsScale() {
  QFETCH(QString, file);
  QFETCH(QSize, size);
  FormFixture f;  // registers the window's pictures
  // A picture that cannot be loaded gives a null QImage of size 0x0, so a missing resource fails
  // here too.
  QCOMPARE(QImage(QStringLiteral(":/orbent/") + file).size(), size);
}

void BackgroundTest::TheWindowShowsThePictureMadeForItsScale() {
  FormFixture f;
  QVERIFY(f.Show());
  const qreal ratio = f.form->devicePixelRatioF();
  const struct {
    qreal ratio;
    const char* file;
  } kMadeFor[] = {
      {1.0, "background.jpg"}, {1.5, "background-150.jpg"}, {2.0, "background-200.jpg"}};
  const char* file = nullptr;
  for (const auto& made_for : kMadeFor) {
    if (qFuzzyCompare(made_for.ratio, ratio)) file = made_for.file;
  }
  // At a ratio such as 1.25 no entry matches, and the test is skipped, not failed.
  if (file == nullptr) QSKIP("a scale no picture is made for");

  const QPixmap shown = f.Control<QLabel>("Image1")->pixmap();
  QCOMPARE(shown.devicePixelRatio(), ratio);
  // For example, 960x576 pixels at ratio 1.5 come to 640x384.
  QCOMPARE(shown.deviceIndependentSize().toSize(), QSize(640, 384));
  const QImage picture = QImage(QStringLiteral(":/orbent/") + QLatin1String(file))
                             .convertToFormat(QImage::Format_RGB32);
  // QImage equality also compares formats, so both sides are converted to the same one first.
  QVERIFY(shown.toImage().convertToFormat(QImage::Format_RGB32) == picture);
}

QTEST_MAIN(BackgroundTest)
#include "qt_background_test.moc"
