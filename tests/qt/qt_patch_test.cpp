// Patch runs the real patch job on ROM files in a temporary directory and acts
// on its outcome: Finished closes the window, WrongRom keeps it, a failure
// shows the error box and keeps it. A ROM that is not the recorded dump is
// patched only once the user says so. What comes while it runs is refused.

#include <sys/stat.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cpf_reference.h"
#include "form_fixture.h"
#include "orbent/dump_record.h"
#include "orbent/patch_job.h"
#include "orbent/patch_store.h"
#include "patch_file_job.h"
#include "window_cases.h"
#include "window_texts.h"
#include "window_view.h"

namespace {

const QString kOutputName = QStringLiteral("모라비네 (K) [v0.9].gba");

// A scratch directory that is also the engine's temporary directory, so the
// extracted patch never meets another test's.
struct Scratch {
  QTemporaryDir dir;
  bool Ready() {
    if (!dir.isValid() || !QDir(dir.path()).mkpath(QStringLiteral("tmp"))) return false;
    return qputenv("TMPDIR", QFile::encodeName(dir.filePath(QStringLiteral("tmp"))));
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
};

// A patch of the test's own for a test whose outcome hangs on the patch's
// shape: records all through an image grown to 12 MiB, so the job reports
// positions all the way, whatever patch the build carries. Written into the
// scratch folder; its path is for PatchFileJob.
std::string WriteSpreadPatch(const Scratch& scratch) {
  const QString path = scratch.Path(QStringLiteral("spread.cpf"));
  const std::vector<uint8_t> patch = orbent::fixtures::MakeSpreadCpf(12 << 20, 1000);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(reinterpret_cast<const char*>(patch.data()),
                 static_cast<qint64>(patch.size())) !=
          static_cast<qint64>(patch.size())) {
    qFatal("cannot write %s", qPrintable(path));
  }
  return QFile::encodeName(path).toStdString();
}

// Browse answered with `rom`, then Patch.
void ChooseAndPatch(FormFixture& f, const QString& rom) {
  f.GoToPatchPage();
  f.services.file_answers.push_back(rom);
  QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);
  QTest::mouseClick(f.Control<QPushButton>("Button5"), Qt::LeftButton);
}

}  // namespace

class PatchTest : public QObject {
  Q_OBJECT

 private slots:
  void RightRomIsPatchedAndWindowCloses();
  void WrongRomKeepsWindowForAnotherChoice_data();
  void WrongRomKeepsWindowForAnotherChoice();
  void OtherDumpIsPatchedOnlyAfterYes_data();
  void OtherDumpIsPatchedOnlyAfterYes();
  void RefusedRomKeepsWindowAndFile_data();
  void RefusedRomKeepsWindowAndFile();
  void FailingJobShowsErrorBoxAndKeepsWindow();
  void WhileTheJobRunsTheBarMovesByPercentsAndTheWindowAnswersButStays();
  void RequestsThatComeWhileTheJobRunsAreRefused_data();
  void RequestsThatComeWhileTheJobRunsAreRefused();
  void ProgressBarHoldsPositionsBeyond65535();
};

void PatchTest::RightRomIsPatchedAndWindowCloses() {
  Scratch scratch;
  QVERIFY(scratch.Ready());
  const QString rom = scratch.Path(QStringLiteral("원본 롬.gba"));
  QVERIFY(WriteRom(rom, kRightTitle));
  FormFixture f;
  QVERIFY(f.Show());

  ChooseAndPatch(f, rom);

  const QString output = scratch.Path(kOutputName);
  QVERIFY(f.services.errors.isEmpty());
  QCOMPARE(f.services.messages.size(), 1);
  const QStringList lines =
      f.services.messages.front().split(QRegularExpression(QStringLiteral("\r?\n")));
  QCOMPARE(lines, (QStringList{QStringLiteral("패치 성공"), output}));
  QVERIFY(QFile::exists(output));
  QCOMPARE(QFileInfo(rom).size(), 8 * 1024 * 1024);  // the ROM is only read
  // The bar full when the box said so, its maximum the built-in patch's size.
  const int patch_size = static_cast<int>(orbent::EmbeddedPatch().size());
  QCOMPARE(f.services.bars_at_messages,
           (QList<std::pair<int, int>>{{patch_size, patch_size}}));
  QVERIFY(!f.Control<QPushButton>("Button5")->isEnabled());
  QVERIFY(!f.form->isVisible());
}

void PatchTest::WrongRomKeepsWindowForAnotherChoice_data() {
  QTest::addColumn<QByteArray>("title");  // empty: no file at all
  for (const orbent::testing::WrongRom& c : orbent::testing::kWrongRoms) {
    QTest::newRow(c.name) << (c.title != nullptr ? QByteArray(c.title) : QByteArray());
  }
}

void PatchTest::WrongRomKeepsWindowForAnotherChoice() {
  QFETCH(QByteArray, title);
  Scratch scratch;
  QVERIFY(scratch.Ready());
  const QString rom = scratch.Path(QStringLiteral("rom.gba"));
  if (!title.isEmpty()) QVERIFY(WriteRom(rom, title));
  FormFixture f;
  QVERIFY(f.Show());

  ChooseAndPatch(f, rom);
  QCOMPARE(f.services.messages,
           QStringList{QStringLiteral("잘못된 롬파일을 선택하셨습니다.")});
  QVERIFY(f.form->isVisible());
  QCOMPARE(f.ActivePage(), QStringLiteral("패치"));
  QVERIFY(f.Control<QPushButton>("Button5")->isEnabled());
  QVERIFY(!QFile::exists(scratch.Path(kOutputName)));

  // Patch again runs the whole job again.
  QTest::mouseClick(f.Control<QPushButton>("Button5"), Qt::LeftButton);
  QCOMPARE(f.services.messages.size(), 2);
  QVERIFY(f.services.errors.isEmpty());
  QVERIFY(f.form->isVisible());
}

void PatchTest::OtherDumpIsPatchedOnlyAfterYes_data() {
  QTest::addColumn<bool>("yes");
  QTest::newRow("yes") << true;
  QTest::newRow("no") << false;
}

// The question box shows the finding and the question; after no the window
// stays on the patch page with Patch enabled, and nothing is written or
// said.
void PatchTest::OtherDumpIsPatchedOnlyAfterYes() {
  QFETCH(bool, yes);
  const std::optional<orbent::DumpRecord> record = orbent::EmbeddedDumpRecord();
  if (!record) QSKIP("this build records no dump: it asks nothing of a ROM");
  Scratch scratch;
  QVERIFY(scratch.Ready());
  const QString rom = scratch.Path(QStringLiteral("rom.gba"));
  // No dump of the game is 4 KiB long.
  QVERIFY(WriteRom(rom, kRightTitle, 4096));
  QFile file(rom);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const std::string finding = orbent::DifferentDumpFinding(
      orbent::FiguresOf(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                  static_cast<std::size_t>(bytes.size()))),
      record->original);
  FormFixture f;
  QVERIFY(f.Show());
  f.services.answers_yes = yes;

  ChooseAndPatch(f, rom);

  QCOMPARE(f.services.questions,
           QStringList{QString::fromStdString(
               finding + "\n\n" + std::string(orbent::ui::kPatchAnywayQuestion))});
  QVERIFY(f.services.errors.isEmpty());
  QCOMPARE(QFile::exists(scratch.Path(kOutputName)), yes);
  QCOMPARE(f.form->isVisible(), !yes);
  if (!yes) {
    QVERIFY(f.services.messages.isEmpty());
    QCOMPARE(f.ActivePage(), QStringLiteral("패치"));
    QVERIFY(f.Control<QPushButton>("Button5")->isEnabled());
  }
}

void PatchTest::RefusedRomKeepsWindowAndFile_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("fifo");
  QTest::addColumn<QString>("message");
  // A FIFO would block the window for good if it were opened to be read.
  QTest::newRow("a FIFO") << QStringLiteral("fifo.gba") << true
                          << QStringLiteral("잘못된 롬파일을 선택하셨습니다.");
  // Patching the dump that carries the output's name would replace it.
  QTest::newRow("the output itself")
      << kOutputName << false << QString::fromUtf8(orbent::kRomIsOutputMessage);
}

void PatchTest::RefusedRomKeepsWindowAndFile() {
  QFETCH(QString, name);
  QFETCH(bool, fifo);
  QFETCH(QString, message);
  Scratch scratch;
  QVERIFY(scratch.Ready());
  const QString rom = scratch.Path(name);
  if (fifo) {
    QCOMPARE(::mkfifo(QFile::encodeName(rom).constData(), 0600), 0);
  } else {
    QVERIFY(WriteRom(rom, kRightTitle));
  }
  FormFixture f;
  QVERIFY(f.Show());

  ChooseAndPatch(f, rom);

  QCOMPARE(f.services.messages, QStringList{message});
  QVERIFY(f.services.errors.isEmpty());
  QVERIFY(f.form->isVisible());
  QVERIFY(f.Control<QPushButton>("Button5")->isEnabled());
  QCOMPARE(QDir(scratch.dir.path()).entryList(QDir::Files | QDir::System).size(), 1);
  if (!fifo) QCOMPARE(QFileInfo(rom).size(), 8 * 1024 * 1024);
}

void PatchTest::FailingJobShowsErrorBoxAndKeepsWindow() {
  Scratch scratch;
  QVERIFY(scratch.Ready());
  const QString rom = scratch.Path(QStringLiteral("rom.gba"));
  QVERIFY(WriteRom(rom, kRightTitle));
  // A directory where the output goes: the job cannot write it.
  QVERIFY(QDir(scratch.dir.path()).mkdir(kOutputName));
  FormFixture f;
  QVERIFY(f.Show());

  ChooseAndPatch(f, rom);

  QCOMPARE(f.services.errors.size(), 1);
  const QString error = f.services.errors.front();
  QVERIFY2(error.endsWith(QStringLiteral("접근이 거부되었습니다.")), qPrintable(error));
  QVERIFY2(!error.endsWith(QStringLiteral("..")), qPrintable(error));
  QVERIFY(f.form->isVisible());
  QCOMPARE(f.ActivePage(), QStringLiteral("패치"));
  QVERIFY(f.Control<QPushButton>("Button5")->isEnabled());
  QCOMPARE(f.Control<QLineEdit>("Edit1")->text(), rom);
}

void PatchTest::WhileTheJobRunsTheBarMovesByPercentsAndTheWindowAnswersButStays() {
  Scratch scratch;
  QVERIFY(scratch.Ready());
  const QString rom = scratch.Path(QStringLiteral("rom.gba"));
  QVERIFY(WriteRom(rom, kRightTitle));
  FormFixture f(orbent::testing::PatchFileJob(WriteSpreadPatch(scratch)));
  QVERIFY(f.Show());
  f.GoToPatchPage();
  f.services.file_answers.push_back(rom);
  QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);
  QProgressBar* bar = f.Control<QProgressBar>("ProgressBar1");
  QList<int> values;
  // Posted at the job's first step, run whenever the window next looks at
  // its events: the messages the user had seen by then, and whether the
  // window let itself be closed.
  int messages_when_answered = -1;
  bool closed_while_running = true;
  connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
    values.append(value);
    if (values.size() > 1) return;
    QMetaObject::invokeMethod(
        this,
        [&] {
          messages_when_answered = static_cast<int>(f.services.messages.size());
          closed_while_running = f.form->close();
        },
        Qt::QueuedConnection);
  });

  QTest::mouseClick(f.Control<QPushButton>("Button5"), Qt::LeftButton);

  QCOMPARE(f.services.messages.size(), 1);
  // The engine reports each of the patch's thousand records; the bar hears
  // of each whole percent once, and is full when the box shows.
  QVERIFY2(values.size() <= 102 && values.size() >= 20,
           qPrintable(QString::number(values.size())));
  QVERIFY(std::is_sorted(values.begin(), values.end()));
  QCOMPARE(values.back(), bar->maximum());
  QCOMPARE(f.services.bars_at_messages,
           (QList<std::pair<int, int>>{{bar->maximum(), bar->maximum()}}));
  QCOMPARE(messages_when_answered, 0);  // answered while the job ran
  QVERIFY(!closed_while_running);
  QVERIFY(!f.form->isVisible());  // the finished job closed it
  QVERIFY(QFile::exists(scratch.Path(kOutputName)));
}

void PatchTest::RequestsThatComeWhileTheJobRunsAreRefused_data() {
  QTest::addColumn<QString>("request");
  QTest::newRow("a drop of another ROM") << "drop";
  // What a screen reader's press comes to once the button's animation ends.
  QTest::newRow("Browse pressed by a screen reader") << "browse";
  QTest::newRow("the homepage asked for by a screen reader") << "homepage";
  QTest::newRow("a close from the window system") << "close";
}

// Each comes through the event loop while the job lets the window paint, as
// it would from the platform, and goes to the controller, which refuses it:
// no box, dialog or browser, the job's own ROM in Edit1 and in its output.
void PatchTest::RequestsThatComeWhileTheJobRunsAreRefused() {
  QFETCH(QString, request);
  Scratch scratch;
  QVERIFY(scratch.Ready());
  const QString rom = scratch.Path(QStringLiteral("rom.gba"));
  QVERIFY(WriteRom(rom, kRightTitle));
  QVERIFY(QDir(scratch.dir.path()).mkdir(QStringLiteral("other")));
  const QString other = scratch.Path(QStringLiteral("other/rom.gba"));
  QVERIFY(WriteRom(other, kRightTitle));
  // The request is posted at the bar's first position and taken at its next,
  // while the job runs: a patch whose records go on after the first.
  FormFixture f(orbent::testing::PatchFileJob(WriteSpreadPatch(scratch)));
  QVERIFY(f.Show());
  f.GoToPatchPage();
  f.services.file_answers.push_back(rom);
  QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);
  f.services.file_answers.push_back(other);  // for a Browse during the job
  f.services.browser_starts = false;         // a homepage asked for shows a box
  bool posted = false;
  bool taken = false;  // what the request returned, where it returns something
  connect(
      f.Control<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged, this, [&] {
        if (std::exchange(posted, true)) return;
        QMetaObject::invokeMethod(
            this,
            [&] {
              if (request == QLatin1String("drop")) {
                taken = DragAndDrop(f.form->windowHandle(), QPoint(450, 150),
                                    {QUrl::fromLocalFile(other)});
              } else if (request == QLatin1String("browse")) {
                f.Control<QPushButton>("Button4")->click();
              } else if (request == QLatin1String("homepage")) {
                QAccessibleInterface* link =
                    QAccessible::queryAccessibleInterface(f.Control<QWidget>("Shape1"));
                link->actionInterface()->doAction(
                    QAccessibleActionInterface::pressAction());
              } else {
                taken = f.form->close();
              }
            },
            Qt::QueuedConnection);
      });

  QTest::mouseClick(f.Control<QPushButton>("Button5"), Qt::LeftButton);
  // Whatever the request left queued is delivered now, after the job: were
  // it not refused but merely late, it would be done here and show below.
  QCoreApplication::processEvents();

  QVERIFY(posted);
  QVERIFY(!taken);
  QCOMPARE(f.services.messages,
           QStringList{QStringLiteral("패치 성공\n") + scratch.Path(kOutputName)});
  QVERIFY(f.services.errors.isEmpty());
  QCOMPARE(f.services.dialog_folders.size(), 1);  // the Browse before the job
  QVERIFY(f.services.opened_urls.isEmpty());
  QCOMPARE(f.Control<QLineEdit>("Edit1")->text(), rom);
  QCOMPARE(QDir(scratch.Path(QStringLiteral("other"))).entryList(QDir::Files),
           QStringList{QStringLiteral("rom.gba")});
  QVERIFY(!f.form->isVisible());  // the finished job closed it
}

void PatchTest::ProgressBarHoldsPositionsBeyond65535() {
  FormFixture f;
  QVERIFY(f.Show());
  // What the patch job reports reaches ProgressBar1 through the window's view.
  orbent::ui::WindowView& view = *f.form;
  const QProgressBar& bar = *f.Control<QProgressBar>("ProgressBar1");
  view.SetProgressMax(4'322'727);
  view.SetProgressPosition(70'000);
  QCOMPARE(bar.value(), 70'000);
  view.SetProgressPosition(4'322'727);
  QCOMPARE(bar.maximum(), 4'322'727);
  QCOMPARE(bar.value(), 4'322'727);
  QCOMPARE(bar.minimum(), 0);
}

QTEST_MAIN(PatchTest)
#include "qt_patch_test.moc"
