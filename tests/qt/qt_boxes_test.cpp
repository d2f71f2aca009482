// The message box, the error box and the question box: their caption,
// buttons and icon, the keys that dismiss them and what they answer, room
// for the whole caption however short the text, and long lines broken
// between words (or in a path after a separator), never inside a word.

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>

#include "orbent/patch_job.h"
#include "qt_gui_services.h"
#include "window_texts.h"

using orbent::gui::MakeMessageBox;

namespace {

// The box that shows `icon`: the question box for the question icon, else
// the message or the error box.
std::unique_ptr<QMessageBox> MakeBox(const QString& text, QMessageBox::Icon icon) {
  if (icon == QMessageBox::Question) return orbent::gui::MakeQuestionBox(nullptr, text);
  return MakeMessageBox(nullptr, text, icon);
}

// What the window asks of a ROM that is not the recorded dump, with
// figures of the length the job shows.
QString DumpQuestion() {
  const orbent::FileFigures found{4096, 0x0123ABCD, {}};
  const orbent::FileFigures needed{8 * 1024 * 1024, 0xFEDC3210, {0xAB, 0xCD}};
  return QString::fromStdString(orbent::DifferentDumpFinding(found, needed) + "\n\n" +
                                std::string(orbent::ui::kPatchAnywayQuestion));
}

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
  void QuestionBoxAnswersYesOnlyToYes_data();
  void QuestionBoxAnswersYesOnlyToYes();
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

void BoxesTest::QuestionBoxAnswersYesOnlyToYes_data() {
  QTest::addColumn<QString>("action");  // "key", "close box" or "click 예"
  QTest::addColumn<Qt::Key>("key");
  QTest::addColumn<bool>("yes");
  QTest::newRow("Return, on the default") << "key" << Qt::Key_Return << false;
  QTest::newRow("Enter, on the default") << "key" << Qt::Key_Enter << false;
  QTest::newRow("Esc") << "key" << Qt::Key_Escape << false;
  QTest::newRow("the close box") << "close box" << Qt::Key_unknown << false;
  QTest::newRow("예 clicked") << "click 예" << Qt::Key_unknown << true;
}

// Through the real services, as the window asks: the box shows the question
// with 예 and 아니요, and only 예 answers yes.
void BoxesTest::QuestionBoxAnswersYesOnlyToYes() {
  QFETCH(QString, action);
  QFETCH(Qt::Key, key);
  QFETCH(bool, yes);
  const QString text = QStringLiteral("그래도 이 롬파일을 패치하시겠습니까?");
  struct {
    bool asked = false;
    QString title, text, yes_caption, no_caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool no_is_default = false;
  } seen;
  // Runs in the box's own loop, once the box shows.
  QTimer::singleShot(0, this, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !QTest::qWaitForWindowActive(box)) return;
    seen = {true,
            box->windowTitle(),
            box->text(),
            box->button(QMessageBox::Yes)->text(),
            box->button(QMessageBox::No)->text(),
            box->icon(),
            static_cast<int>(box->buttons().size()),
            box->defaultButton() == box->button(QMessageBox::No)};
    if (action == QLatin1String("key")) {
      QWidget* focused = QApplication::focusWidget();
      QTest::keyClick(focused != nullptr ? focused : box, key);
    } else if (action == QLatin1String("close box")) {
      box->close();
    } else {
      QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    }
  });
  orbent::gui::QtGuiServices services;
  const bool answer = services.AskYesNo(nullptr, text);

  QVERIFY(seen.asked);
  QCOMPARE(answer, yes);
  QCOMPARE(seen.title, QStringLiteral("Orbent Patcher"));
  QCOMPARE(seen.text, text);
  QCOMPARE(seen.icon, QMessageBox::Question);
  QCOMPARE(seen.buttons, 2);
  QCOMPARE(seen.yes_caption, QStringLiteral("예"));
  QCOMPARE(seen.no_caption, QStringLiteral("아니요"));
  QVERIFY(seen.no_is_default);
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
  QTest::newRow("short question") << QMessageBox::Question << "x";
  QTest::newRow("question of a dump") << QMessageBox::Question << DumpQuestion();
}

// Window managers cut a caption that does not fit the box's title bar
// ("Or… er"). The title bar needs the caption in a title font (bold, at
// least 16 pixels) beside the window icon and three buttons.
void BoxesTest::BoxShowsWholeCaption() {
  QFETCH(QMessageBox::Icon, icon);
  QFETCH(QString, text);
  const auto box = MakeBox(text, icon);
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
  QTest::newRow("question of a dump") << QMessageBox::Question << DumpQuestion();
}

// Qt wraps a line too wide for the box anywhere between two Hangul
// syllables; the box is given lines that fit, and wraps none itself.
void BoxesTest::LongLinesBreakOnlyBetweenWords() {
  QFETCH(QMessageBox::Icon, icon);
  QFETCH(QString, text);
  const auto box = MakeBox(text, icon);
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
