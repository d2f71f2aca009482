// The terms gate: Agree and Disagree unlock when, and only when, the terms'
// last line has been in view from its top to its bottom, by whatever means
// and at whatever scale (the test runs at 100%, 150% and 200%); then they
// stay unlocked. After the window has closed the gate does nothing.

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QWheelEvent>

#include "form_fixture.h"

namespace {

enum class Means {
  kWheel,
  kArrowButton,
  kThumbDrag,
  kTrackClick,
  kPageDown,
  kCtrlEnd,
  kDownArrow
};

// Where a part of a vertical scroll bar is drawn now.
QRect ScrollBarPart(QScrollBar* bar, QStyle::SubControl part) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.subControls = QStyle::SC_All;
  option.orientation = Qt::Vertical;
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  option.upsideDown = bar->invertedAppearance();
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButtons held) {
  QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::LeftButton, held,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// One user action of the given kind, aimed at scrolling the terms down.
void ScrollDownOnce(QTextEdit* pane, Means means) {
  QScrollBar* bar = pane->verticalScrollBar();
  switch (means) {
    case Means::kWheel: {
      const QPoint pos = pane->viewport()->rect().center();
      QWheelEvent wheel(pos, pane->viewport()->mapToGlobal(pos), QPoint(),
                        QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                        false);
      QApplication::sendEvent(pane->viewport(), &wheel);
      break;
    }
    case Means::kArrowButton:
      QTest::mouseClick(bar, Qt::LeftButton, {},
                        ScrollBarPart(bar, QStyle::SC_ScrollBarAddLine).center());
      break;
    case Means::kThumbDrag: {
      const QPoint grip = ScrollBarPart(bar, QStyle::SC_ScrollBarSlider).center();
      const QPoint bottom(grip.x(), bar->height() + 40);  // past the end
      SendMouse(bar, QEvent::MouseButtonPress, grip, Qt::LeftButton);
      SendMouse(bar, QEvent::MouseMove, (grip + bottom) / 2, Qt::LeftButton);
      SendMouse(bar, QEvent::MouseMove, bottom, Qt::LeftButton);
      SendMouse(bar, QEvent::MouseButtonRelease, bottom, Qt::NoButton);
      break;
    }
    case Means::kTrackClick:
      QTest::mouseClick(bar, Qt::LeftButton, {},
                        ScrollBarPart(bar, QStyle::SC_ScrollBarAddPage).center());
      break;
    case Means::kPageDown:
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
      break;
    case Means::kCtrlEnd:
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
      break;
    case Means::kDownArrow:
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
      break;
  }
}

// Whether the terms' last line shows whole, found otherwise than the gate
// does: a caret at the text's end, against the viewport.
bool LastLineShows(const QTextEdit* pane) {
  QTextCursor end(pane->document());
  end.movePosition(QTextCursor::End);
  const QRect line = pane->cursorRect(end);
  return line.top() >= 0 && line.top() + line.height() <= pane->viewport()->height();
}

}  // namespace

Q_DECLARE_METATYPE(Means)

class TermsGateTest : public QObject {
  Q_OBJECT

 private slots:
  void TermsNeedScrolling();
  void UnlocksExactlyWhenTheLastLineShows_data();
  void UnlocksExactlyWhenTheLastLineShows();
  void StaysUnlockedAfterScrollingBack();
  void DoesNothingAfterTheWindowClosed();
};

void TermsGateTest::TermsNeedScrolling() {
  FormFixture f;
  QVERIFY(f.Show());
  QVERIFY(f.TermsScrollBar()->maximum() > 0);
  QVERIFY(f.TermsScrollBar()->isVisible());
}

void TermsGateTest::UnlocksExactlyWhenTheLastLineShows_data() {
  QTest::addColumn<Means>("means");
  QTest::newRow("mouse wheel") << Means::kWheel;
  QTest::newRow("arrow button") << Means::kArrowButton;
  QTest::newRow("dragging the thumb") << Means::kThumbDrag;
  QTest::newRow("clicking the track") << Means::kTrackClick;
  QTest::newRow("Page Down") << Means::kPageDown;
  QTest::newRow("Ctrl+End") << Means::kCtrlEnd;
  QTest::newRow("down arrow key") << Means::kDownArrow;
}

void TermsGateTest::UnlocksExactlyWhenTheLastLineShows() {
  QFETCH(Means, means);
  FormFixture f;
  QVERIFY(f.Show());
  auto* pane = f.Control<QTextEdit>("RichEdit1");
  auto* agree = f.Control<QPushButton>("Button1");
  auto* disagree = f.Control<QPushButton>("Button2");
  QScrollBar* bar = f.TermsScrollBar();
  QCOMPARE(QApplication::focusWidget(), pane);  // keys reach the terms at once
  QVERIFY(!LastLineShows(pane));

  // After every action the buttons are unlocked exactly when the last line
  // has shown whole, after this action or an earlier one.
  constexpr int kMaxActions = 300;
  bool shown = false;
  for (int actions = 0; bar->value() < bar->maximum() && actions < kMaxActions;
       ++actions) {
    ScrollDownOnce(pane, means);
    shown = shown || LastLineShows(pane);
    QVERIFY2(agree->isEnabled() == shown,
             qPrintable(QStringLiteral("%1 at %2 of %3")
                            .arg(agree->isEnabled() ? "unlocked" : "locked")
                            .arg(bar->value())
                            .arg(bar->maximum())));
  }
  QCOMPARE(bar->value(), bar->maximum());
  QVERIFY(LastLineShows(pane));
  QVERIFY(agree->isEnabled());
  QVERIFY(disagree->isEnabled());
}

void TermsGateTest::StaysUnlockedAfterScrollingBack() {
  FormFixture f;
  QVERIFY(f.Show());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
  QVERIFY(f.Control<QPushButton>("Button1")->isEnabled());

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
  QCOMPARE(f.TermsScrollBar()->value(), 0);
  QVERIFY(f.Control<QPushButton>("Button1")->isEnabled());
  QVERIFY(f.Control<QPushButton>("Button2")->isEnabled());
}

void TermsGateTest::DoesNothingAfterTheWindowClosed() {
  FormFixture f;
  QVERIFY(f.Show());
  QVERIFY(f.form->close());
  f.ScrollTermsToEnd();
  QCOMPARE(f.TermsScrollBar()->value(), f.TermsScrollBar()->maximum());
  QVERIFY(!f.Control<QPushButton>("Button1")->isEnabled());
  QVERIFY(!f.Control<QPushButton>("Button2")->isEnabled());
}

QTEST_MAIN(TermsGateTest)
#include "qt_terms_gate_test.moc"
