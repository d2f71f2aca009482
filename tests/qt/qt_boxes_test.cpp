// The message box and the error box: their caption, button and icon, the keys
// that dismiss them, room for the whole caption however short the text, and
// long lines broken between words (or in a path after a separator), never
// inside a word.

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <algorithm>

#include "qt_gui_services.h"

using orbent::gui::MakeMessageBox;

namespace {

// Whether `shown` is `text` with line breaks put only in place of a space or
// after a path separator. Returns the reason when not.
QString BreaksOnlyBetweenWords(const QString& text, const QString& shown) {
  qsizetype i = 0;
  for (qsizetype j = 0; j < shown.size(); ++j) {
    if (i < text.size() && shown[j] == text[i]) {
      ++i;
    } else if (shown[j] == QLatin1Char('\n') && i < text.size() &&
               text[i] == QLatin1Char(' ')) {
      ++i;
    } else if (shown[j] == QLatin1Char('\n') && i > 0 &&
               (text[i - 1] == QLatin1Char('/') || text[i - 1] == QLatin1Char('\\'))) {
      // a break after a separator
    } else {
      return QStringLiteral("breaks inside a word at \"%1|%2\"")
          .arg(text.mid(std::max<qsizetype>(0, i - 4), 4), text.mid(i, 4));
    }
  }
  return i == text.size() ? QString() : QStringLiteral("text cut short");
}

}  // namespace

class BoxesTest : public QObject {
  Q_OBJECT

 private slots:
  void BoxHasOneOkButtonThatEnterAndEscPress_data();
  void BoxHasOneOkButtonThatEnterAndEscPress();
  void BoxShowsWholeCaption_data();
  void BoxShowsWholeCaption();
  void LongLinesBreakOnlyBetweenWords_data();
  void LongLinesBreakOnlyBetweenWords();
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
  // The error box keeps the system's own (translated) caption.
  if (icon == QMessageBox::NoIcon) QCOMPARE(ok->text(), QStringLiteral("OK"));

  box->show();
  QVERIFY(QTest::qWaitForWindowActive(box.get()));
  QWidget* focused = QApplication::focusWidget();
  QTest::keyClick(focused != nullptr ? focused : box.get(), key);
  QTRY_VERIFY(!box->isVisible());
  QCOMPARE(box->clickedButton(), ok);
}

void BoxesTest::BoxShowsWholeCaption_data() {
  QTest::addColumn<QMessageBox::Icon>("icon");
  QTest::addColumn<QString>("text");
  QTest::newRow("short message") << QMessageBox::NoIcon << "패치 실패";
  QTest::newRow("browser message") << QMessageBox::NoIcon << "익스플로러 실행 실패";
  QTest::newRow("one letter") << QMessageBox::NoIcon << "x";
  QTest::newRow("short error") << QMessageBox::Critical << "Disk full.";
  QTest::newRow("long message") << QMessageBox::NoIcon
                                << "패치 성공\r\n/home/사용자/게임/게임보이 "
                                   "어드밴스/롬파일 모음/모라비네 (K) [v0.9].gba";
}

// Window managers cut a caption that does not fit the box's title bar
// ("Or… er"). The title bar needs the caption in a title font (bold, at
// least 16 pixels) beside the window icon and three buttons.
void BoxesTest::BoxShowsWholeCaption() {
  QFETCH(QMessageBox::Icon, icon);
  QFETCH(QString, text);
  const auto box = MakeMessageBox(nullptr, text, icon);
  box->show();
  QVERIFY(QTest::qWaitForWindowExposed(box.get()));
  QFont title_font = box->font();
  title_font.setBold(true);
  title_font.setPixelSize(16);
  const int caption = QFontMetrics(title_font).horizontalAdvance(box->windowTitle());
  constexpr int kIconAndThreeButtons = 4 * 24;
  QVERIFY2(
      box->width() >= caption + kIconAndThreeButtons,
      qPrintable(
          QStringLiteral("box %1 px, caption %2 px").arg(box->width()).arg(caption)));
  // The box still grows for its text, and shows it whole.
  const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  QVERIFY(label != nullptr);
  QVERIFY(box->width() >= label->sizeHint().width());
  const QString why = BreaksOnlyBetweenWords(text, label->text());
  QVERIFY2(why.isEmpty(), qPrintable(why));
}

void BoxesTest::LongLinesBreakOnlyBetweenWords_data() {
  QTest::addColumn<QMessageBox::Icon>("icon");
  QTest::addColumn<QString>("text");
  QTest::newRow("error with a long path")
      << QMessageBox::Critical
      << "\"/home/사용자/게임/게임보이 어드밴스/롬파일 모음/모라비네 (K) [v0.9].gba\" "
         "파일에 쓸 수 없습니다: 접근이 거부되었습니다.";
  QTest::newRow("long sentence") << QMessageBox::NoIcon
                                 << QString::fromUtf8(
                                        "선택하신 롬파일의 경로에 사용할 수 없는 문자가 "
                                        "들어 있어 패치할 수 없습니다. 파일이나 폴더의 "
                                        "이름을 바꾼 뒤 다시 선택해 주십시오.");
  QTest::newRow("path without spaces")
      << QMessageBox::NoIcon
      << "패치 성공\n/home/user/games/gameboy-advance/collections/korean-patches/"
         "translations/모라비네-(K)-[v0.9].gba";
}

// Qt wraps a line too wide for the box anywhere between two Hangul
// syllables; the box is given lines that fit, and wraps none itself.
void BoxesTest::LongLinesBreakOnlyBetweenWords() {
  QFETCH(QMessageBox::Icon, icon);
  QFETCH(QString, text);
  const auto box = MakeMessageBox(nullptr, text, icon);
  box->show();
  QVERIFY(QTest::qWaitForWindowExposed(box.get()));
  const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  QVERIFY(label != nullptr);
  QVERIFY2(!label->wordWrap(), "the box wraps the lines itself");
  QVERIFY(label->text().count(QLatin1Char('\n')) > text.count(QLatin1Char('\n')));
  const QString why = BreaksOnlyBetweenWords(text, label->text());
  QVERIFY2(why.isEmpty(), qPrintable(why));
}

QTEST_MAIN(BoxesTest)
#include "qt_boxes_test.moc"
