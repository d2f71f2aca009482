// Dropping a file on the window: on the patch page it is taken as if chosen
// with Browse; on the terms and notice pages nothing changes, so a drop
// cannot skip them. A ROM the program is started with waits for the patch
// page the same way.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cstdint>
#include <filesystem>
#include <string>

#include "cpf_reference.h"
#include "form_fixture.h"
#include "orbent/patch_store.h"

class DropTest : public QObject {
  Q_OBJECT

 private slots:
  void DropOnEachPage_data();
  void DropOnEachPage();
  void DropReplacesChosenRom();
  void RomFromFolderNamedInAnOldEncoding_data();
  void RomFromFolderNamedInAnOldEncoding();
  void RomGivenAtStart_data();
  void RomGivenAtStart();
};

void DropTest::DropOnEachPage_data() {
  QTest::addColumn<int>("page");  // 0 terms (locked), 1 notice, 2 patch
  QTest::addColumn<QPoint>("pos");
  QTest::addColumn<QString>("what");  // "rom", "two", "folder", "web"
  QTest::addColumn<bool>("taken");
  const struct {
    const char* name;
    QPoint pos;
  } spots[] = {{"picture", QPoint(450, 150)},
               {"pane", QPoint(150, 160)},
               {"edit or lower pane", QPoint(100, 245)},
               {"hotspot", QPoint(560, 368)}};
  const char* pages[] = {"terms", "notice", "patch"};
  for (int page = 0; page < 3; ++page) {
    for (const auto& spot : spots) {
      QTest::addRow("%s page, ROM on %s", pages[page], spot.name)
          << page << spot.pos << "rom" << (page == 2);
    }
  }
  QTest::newRow("patch page, two files") << 2 << QPoint(450, 150) << "two" << false;
  QTest::newRow("patch page, a folder") << 2 << QPoint(450, 150) << "folder" << false;
  QTest::newRow("patch page, a web address") << 2 << QPoint(450, 150) << "web" << false;
}

void DropTest::DropOnEachPage() {
  QFETCH(int, page);
  QFETCH(QPoint, pos);
  QFETCH(QString, what);
  QFETCH(bool, taken);
  QTemporaryDir temp;
  const QString rom = temp.filePath(QStringLiteral("모라비네 원본.gba"));
  QVERIFY(WriteRom(rom, kRightTitle));
  QList<QUrl> urls{QUrl::fromLocalFile(rom)};
  if (what == QLatin1String("two"))
    urls.append(QUrl::fromLocalFile(rom + QLatin1Char('2')));
  if (what == QLatin1String("folder")) urls = {QUrl::fromLocalFile(temp.path())};
  if (what == QLatin1String("web"))
    urls = {QUrl(QStringLiteral("https://example.org/a.gba"))};

  FormFixture f;
  QVERIFY(f.Show());
  f.GoToPage(page);
  const QString page_before = f.ActivePage();
  const bool agree_before = f.Control<QPushButton>("Button1")->isEnabled();

  QCOMPARE(DragAndDrop(f.form->windowHandle(), pos, urls), taken);

  QCOMPARE(f.ActivePage(), page_before);
  QCOMPARE(f.Control<QPushButton>("Button1")->isEnabled(), agree_before);
  auto* edit = f.Control<QLineEdit>("Edit1");
  QCOMPARE(edit->text(), taken ? rom : QString());
  QCOMPARE(f.Control<QPushButton>("Button5")->isEnabled(), taken);
  if (taken) QCOMPARE(edit->cursorPosition(), rom.size());  // the file name in view
  QVERIFY(f.services.dialog_folders.isEmpty());
  QVERIFY(f.services.messages.isEmpty());
  QVERIFY(f.services.errors.isEmpty());
}

// A drop after Browse replaces the path, and the next Browse opens there.
void DropTest::DropReplacesChosenRom() {
  QTemporaryDir temp;
  const QString dropped = temp.filePath(QStringLiteral("끌어 놓은.gba"));
  QVERIFY(WriteRom(dropped, kRightTitle));
  FormFixture f;
  QVERIFY(f.Show());
  f.GoToPatchPage();
  f.services.file_answers = {QStringLiteral("/roms/a.gba"), std::nullopt};
  QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);
  QVERIFY(DragAndDrop(f.form->windowHandle(), QPoint(450, 150),
                      {QUrl::fromLocalFile(dropped)}));
  QCOMPARE(f.Control<QLineEdit>("Edit1")->text(), dropped);
  QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);
  QCOMPARE(f.services.dialog_selections.back(), dropped);
}

void DropTest::RomFromFolderNamedInAnOldEncoding_data() {
  QTest::addColumn<bool>("dropped");
  QTest::newRow("dropped from a file manager") << true;
  QTest::newRow("chosen in the desktop's file dialog") << false;
}

// An old Korean folder name in CP949 is no UTF-8: the file manager's and the
// desktop dialog's addresses carry its bytes percent-encoded, and the patch
// must find the very file.
void DropTest::RomFromFolderNamedInAnOldEncoding() {
  QFETCH(bool, dropped);
  QTemporaryDir temp;
  const QByteArray folder = QFile::encodeName(temp.path()) + "/\xB1\xE8\xB9\xDA";  // 김박
  QVERIFY(::mkdir(folder.constData(), 0700) == 0);
  // QTemporaryDir cannot see a name it cannot decode, so it would leave this.
  const auto remove_folder =
      qScopeGuard([&] { std::filesystem::remove_all(folder.toStdString()); });
  const QByteArray saved_tmpdir = qgetenv("TMPDIR");
  const auto restore_tmpdir = qScopeGuard([&] { qputenv("TMPDIR", saved_tmpdir); });
  QVERIFY(qputenv("TMPDIR", QFile::encodeName(temp.path())));
  const QByteArray rom_path = folder + "/rom.gba";
  {
    const int fd = ::open(rom_path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    QByteArray image(1 << 20, '\0');
    image.replace(0xA0, kRightTitle.size(), kRightTitle.data(), kRightTitle.size());
    QCOMPARE(::write(fd, image.constData(), image.size()), image.size());
    ::close(fd);
  }
  FormFixture f;
  QVERIFY(f.Show());
  f.GoToPatchPage();
  const QByteArray url = "file://" + rom_path.toPercentEncoding("/");
  if (dropped) {
    QVERIFY(
        DragAndDrop(f.form->windowHandle(), QPoint(450, 150), {QUrl::fromEncoded(url)}));
  } else {
    f.services.file_answers.push_back(QString::fromLatin1(url));
    QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);
  }
  QVERIFY(f.Control<QLineEdit>("Edit1")->text().endsWith(QStringLiteral("/rom.gba")));
  QTest::mouseClick(f.Control<QPushButton>("Button5"), Qt::LeftButton);
  QCOMPARE(f.services.messages.size(), 1);
  QVERIFY2(f.services.messages.front().startsWith(QStringLiteral("패치 성공")),
           qPrintable(f.services.messages.front()));
  struct stat st;
  QCOMPARE(::stat((folder + "/모라비네 (K) [v0.9].gba").constData(), &st), 0);
  QCOMPARE(static_cast<uint64_t>(st.st_size),
           orbent::fixtures::ReadCpfReference(orbent::EmbeddedPatch()).target_size);
}

void DropTest::RomGivenAtStart_data() {
  QTest::addColumn<QString>("what");  // "rom", "relative", "folder"
  QTest::addColumn<bool>("taken");
  QTest::newRow("a ROM") << "rom" << true;
  QTest::newRow("a ROM by a path relative to the starting folder") << "relative" << true;
  QTest::newRow("a folder") << "folder" << false;
}

// A ROM the program is started with (Open With) fills the patch page's
// field as a drop would, but only once the terms and the notice are behind.
void DropTest::RomGivenAtStart() {
  QFETCH(QString, what);
  QFETCH(bool, taken);
  QTemporaryDir temp;
  const QString rom = temp.filePath(QStringLiteral("모라비네 원본.gba"));
  QVERIFY(WriteRom(rom, kRightTitle));
  std::string given = QFile::encodeName(rom).toStdString();
  if (what == QLatin1String("folder"))
    given = QFile::encodeName(temp.path()).toStdString();
  const QString started_in = QDir::currentPath();
  if (what == QLatin1String("relative")) {
    QVERIFY(QDir::setCurrent(temp.path()));
    given = QFile::encodeName(QStringLiteral("모라비네 원본.gba")).toStdString();
  }
  FormFixture f;
  f.form->TakeRomGivenAtStart(given);
  QVERIFY(QDir::setCurrent(started_in));
  QVERIFY(f.Show());
  auto* edit = f.Control<QLineEdit>("Edit1");
  auto* patch = f.Control<QPushButton>("Button5");
  for (int page = 0; page < 2; ++page) {
    f.GoToPage(page);
    QCOMPARE(f.ActivePage(),
             page == 0 ? QStringLiteral("이용약관") : QStringLiteral("주의사항"));
    QVERIFY(edit->text().isEmpty());
    QVERIFY(!patch->isEnabled());
  }
  QTest::mouseClick(f.Control<QPushButton>("Button3"), Qt::LeftButton);
  QCOMPARE(edit->text(), taken ? rom : QString());
  QCOMPARE(patch->isEnabled(), taken);
  QVERIFY(f.services.messages.isEmpty());
  QVERIFY(f.services.errors.isEmpty());
}

QTEST_MAIN(DropTest)
#include "qt_drop_test.moc"
