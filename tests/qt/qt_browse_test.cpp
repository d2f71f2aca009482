// Browse: the chosen path goes into Edit1 and enables Patch; cancelling
// changes nothing; the dialog accepts a typed name of a missing file and
// reopens at the last chosen path.

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "Unit1.h"
#include "form_fixture.h"
#include "qt_gui_services.h"

namespace {

// Runs `act` on the file dialog once it is up inside the modal loop that
// `start` enters. A dialog still open after `act` is cancelled, so a failed
// step ends the loop instead of hanging the test.
void WithModalDialog(const std::function<void()>& start,
                     const std::function<void(QFileDialog*)>& act) {
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    poll.stop();
    act(dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  poll.start();
  start();
}

// The window with the real dialog and boxes, on the patch page.
struct RealForm {
  orbent::gui::QtGuiServices services;
  orbent::gui::TForm1 form{services};
  QPushButton* browse = form.findChild<QPushButton*>(QStringLiteral("Button4"));
  QLineEdit* edit = form.findChild<QLineEdit*>(QStringLiteral("Edit1"));

  [[nodiscard]] bool Show() {
    form.show();
    if (!QTest::qWaitForWindowActive(&form)) return false;
    form.ShowPage(QStringLiteral("패치"));
    return browse != nullptr && edit != nullptr;
  }
};

}  // namespace

class BrowseTest : public QObject {
  Q_OBJECT

 private slots:
  void ChosenPathFillsEditAndEnablesPatch();
  void CancelBeforeAnyChoiceChangesNothing();
  void CancelAfterChoiceKeepsPathAndPatch();
  void ChoosingAgainReplacesPath();
  void DialogReopensAtLastChosenPath();
  void DialogOpensAtTheTakenRomNotAtTheFieldsText();
  void EditCannotBeTypedInto();
  void RealDialogAcceptsTypedNameOfMissingFile();
  void RealDialogLeavesNoPopupBehind();
};

void BrowseTest::ChosenPathFillsEditAndEnablesPatch() {
  FormFixture f;
  QVERIFY(f.Show());
  f.GoToPatchPage();
  const QString path = QStringLiteral(
      "/home/user/게임/게임보이 어드밴스/롬파일 모음/정리 안 된 것/모라비네 원본.gba");
  f.services.file_answers.push_back(path);
  QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);

  auto* edit = f.Control<QLineEdit>("Edit1");
  QCOMPARE(edit->text(), path);
  QCOMPARE(edit->cursorPosition(), path.size());  // the file name in view
  QVERIFY(f.Control<QPushButton>("Button5")->isEnabled());
}

void BrowseTest::CancelBeforeAnyChoiceChangesNothing() {
  FormFixture f;
  QVERIFY(f.Show());
  f.GoToPatchPage();
  QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);  // cancelled
  QCOMPARE(f.services.dialog_folders.size(), 1);
  QVERIFY(f.Control<QLineEdit>("Edit1")->text().isEmpty());
  QVERIFY(!f.Control<QPushButton>("Button5")->isEnabled());
}

void BrowseTest::CancelAfterChoiceKeepsPathAndPatch() {
  FormFixture f;
  QVERIFY(f.Show());
  f.GoToPatchPage();
  f.services.file_answers = {QStringLiteral("/roms/a.gba"), std::nullopt};
  QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);
  QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);
  QCOMPARE(f.services.dialog_folders.size(), 2);
  QCOMPARE(f.Control<QLineEdit>("Edit1")->text(), QStringLiteral("/roms/a.gba"));
  QVERIFY(f.Control<QPushButton>("Button5")->isEnabled());
}

void BrowseTest::ChoosingAgainReplacesPath() {
  FormFixture f;
  QVERIFY(f.Show());
  f.GoToPatchPage();
  f.services.file_answers = {QStringLiteral("/roms/a.gba"),
                             QStringLiteral("/other/b.gba")};
  QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);
  QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);
  QCOMPARE(f.Control<QLineEdit>("Edit1")->text(), QStringLiteral("/other/b.gba"));
  QVERIFY(f.Control<QPushButton>("Button5")->isEnabled());
}

void BrowseTest::DialogReopensAtLastChosenPath() {
  QTemporaryDir temp;
  QVERIFY(temp.isValid());
  QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("롬")));
  const QString folder = temp.filePath(QStringLiteral("롬"));
  FormFixture f;
  QVERIFY(f.Show());
  f.GoToPatchPage();
  f.services.file_answers = {folder + QStringLiteral("/first.gba"), std::nullopt};
  QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);
  QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);
  QCOMPARE(f.services.dialog_folders.size(), 2);
  QCOMPARE(f.services.dialog_folders[1], folder);
  QCOMPARE(f.services.dialog_selections[1], folder + QStringLiteral("/first.gba"));
}

// The dialog asks the controller where to open; Edit1 only shows a path.
void BrowseTest::DialogOpensAtTheTakenRomNotAtTheFieldsText() {
  QTemporaryDir temp;
  QVERIFY(temp.isValid());
  FormFixture f;
  QVERIFY(f.Show());
  f.GoToPatchPage();
  const QString taken = temp.filePath(QStringLiteral("taken.gba"));
  f.services.file_answers = {taken, std::nullopt};
  QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);
  f.Control<QLineEdit>("Edit1")->setText(QStringLiteral("/elsewhere/shown.gba"));
  QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);
  QCOMPARE(f.services.dialog_folders.size(), 2);
  QCOMPARE(f.services.dialog_folders[1], QDir(temp.path()).absolutePath());
  QCOMPARE(f.services.dialog_selections[1], taken);
}

void BrowseTest::EditCannotBeTypedInto() {
  FormFixture f;
  QVERIFY(f.Show());
  f.GoToPatchPage();
  auto* edit = f.Control<QLineEdit>("Edit1");
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("/typed.gba"));
  QVERIFY(edit->text().isEmpty());
  QVERIFY(!f.Control<QPushButton>("Button5")->isEnabled());
}

// The real Qt dialog, as the program runs it: a typed name of a file that does
// not exist is accepted, and the next Browse opens in its folder with the name
// filled in.
void BrowseTest::RealDialogAcceptsTypedNameOfMissingFile() {
  QTemporaryDir temp;
  QVERIFY(temp.isValid());
  const QString missing = temp.filePath(QStringLiteral("없는 롬.gba"));
  RealForm real;
  QVERIFY(real.Show());
  QPushButton* browse = real.browse;
  QLineEdit* edit = real.edit;

  QString title;
  QStringList filters;
  WithModalDialog([&] { QTest::mouseClick(browse, Qt::LeftButton); },
                  [&](QFileDialog* dialog) {
                    title = dialog->windowTitle();
                    filters = dialog->nameFilters();
                    auto* name =
                        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    if (name == nullptr) return;
                    name->setText(missing);
                    QTest::keyClick(name, Qt::Key_Return);
                  });
  QCOMPARE(title, QStringLiteral("GBA 롬파일 열기"));
  QCOMPARE(filters, QStringList{QStringLiteral("GBA 롬파일 (*.gba)")});
  QCOMPARE(edit->text(), missing);
  QVERIFY(!QFile::exists(missing));
  QVERIFY(real.form.findChild<QPushButton*>(QStringLiteral("Button5"))->isEnabled());

  QString reopened_folder;
  QString reopened_name;
  WithModalDialog([&] { QTest::mouseClick(browse, Qt::LeftButton); },
                  [&](QFileDialog* dialog) {
                    reopened_folder = dialog->directory().absolutePath();
                    auto* name =
                        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    if (name != nullptr) reopened_name = name->text();
                    QTest::keyClick(dialog, Qt::Key_Escape);
                  });
  QCOMPARE(reopened_folder, QDir(temp.path()).absolutePath());
  QCOMPARE(reopened_name, QStringLiteral("없는 롬.gba"));
  QCOMPARE(edit->text(), missing);  // cancelled: unchanged
}

// A name typed into the real dialog opens its completion list; Enter
// confirms the name. Afterwards no list lies over the window, the window is
// active again with the keyboard focus on Browse.
void BrowseTest::RealDialogLeavesNoPopupBehind() {
  QTemporaryDir temp;
  QVERIFY(temp.isValid());
  const QString rom = temp.filePath(QStringLiteral("rom.gba"));
  for (const QString& name : {rom, rom + QStringLiteral(".bak")}) {
    QVERIFY(WriteRom(name, "OTHERGAME"));
  }
  RealForm real;
  QVERIFY(real.Show());
  QPushButton* browse = real.browse;
  browse->setFocus(Qt::TabFocusReason);

  bool list_shown = false;
  WithModalDialog(
      [&] { QTest::keyClick(browse, Qt::Key_Space); },
      [&](QFileDialog* dialog) {
        dialog->setDirectory(temp.path());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr) return;
        QTest::keyClicks(name, QStringLiteral("rom.gba"));
        list_shown = QTest::qWaitFor([&] {
          return name->completer() != nullptr && name->completer()->popup()->isVisible();
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (dialog->isVisible()) QTest::keyClick(name, Qt::Key_Return);
      });
  QVERIFY(list_shown);  // else this test proves nothing
  QCOMPARE(real.edit->text(), rom);
  QVERIFY(QApplication::activePopupWidget() == nullptr);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    QVERIFY2(top == &real.form || !top->isVisible(),
             qPrintable(top->metaObject()->className()));
  }
  QTRY_COMPARE(QApplication::activeWindow(), &real.form);
  QTRY_COMPARE(QApplication::focusWidget(), browse);
}

QTEST_MAIN(BrowseTest)
#include "qt_browse_test.moc"
