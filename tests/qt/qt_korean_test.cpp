// Qt's own texts in Korean: the file dialog's labels and buttons and the
// error box's standard button come from the system's Qt catalogue, loaded as
// the program loads it; the message box keeps its "OK".

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include "Unit1.h"
#include "fake_gui_services.h"
#include "qt_gui_services.h"
#include "qt_translations.h"

namespace {

bool HasHangul(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3;
  });
}

}  // namespace

class KoreanTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void FileDialogSpeaksKorean();
  void ErrorBoxButtonIsKoreanMessageBoxKeepsOk();
};

void KoreanTest::initTestCase() {
  // scripts/setup installs the catalogue (qt6-translations-l10n).
  QVERIFY(orbent::gui::InstallQtKoreanTranslations(*QCoreApplication::instance()));
}

void KoreanTest::FileDialogSpeaksKorean() {
  FakeGuiServices services;
  orbent::gui::TForm1 form(services);
  auto* dialog = form.findChild<QFileDialog*>(QStringLiteral("OpenDialog1"));
  QVERIFY(dialog != nullptr);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog));
  auto* box = dialog->findChild<QDialogButtonBox*>();
  QVERIFY(box != nullptr);
  QStringList english;
  int labels = 0;
  for (QAbstractButton* button : box->buttons()) {
    if (!HasHangul(button->text())) english.append(button->text());
  }
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty()) continue;
    ++labels;
    if (!HasHangul(label->text())) english.append(label->text());
  }
  dialog->reject();
  QVERIFY(box->buttons().size() >= 2);  // open and cancel
  QVERIFY(labels >= 3);                 // folder, file name, file type
  QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(" | "))));
}

void KoreanTest::ErrorBoxButtonIsKoreanMessageBoxKeepsOk() {
  const auto error =
      orbent::gui::MakeMessageBox(nullptr, QStringLiteral("x"), QMessageBox::Critical);
  QVERIFY2(HasHangul(error->button(QMessageBox::Ok)->text()),
           qPrintable(error->button(QMessageBox::Ok)->text()));
  const auto message =
      orbent::gui::MakeMessageBox(nullptr, QStringLiteral("x"), QMessageBox::NoIcon);
  QCOMPARE(message->button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
}

QTEST_MAIN(KoreanTest)
#include "qt_korean_test.moc"
