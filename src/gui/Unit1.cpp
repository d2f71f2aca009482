#include "Unit1.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QUrl>
#include <exception>

#include "app_identity.h"
#include "engine_sinks.h"
#include "error_box_text.h"
#include "gui_assets.h"
#include "gui_services.h"
#include "homepage_url.h"
#include "notebook.h"
#include "pane_texts.h"
#include "patch_job.h"
#include "text_pane.h"

namespace orbent::gui {

namespace {

const QString kTermsPage = QStringLiteral("이용약관");
const QString kNoticePage = QStringLiteral("주의사항");
const QString kPatchPage = QStringLiteral("패치");
const QString kBrowserFailedMessage = QStringLiteral("익스플로러 실행 실패");

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  button->setGeometry(geometry);
  // No button answers Enter or Esc.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

TextPane* MakePane(QWidget* parent, const char* name, const QRect& geometry,
                   const QString& text) {
  auto* pane = new TextPane(text, parent);
  pane->setObjectName(QLatin1String(name));
  pane->setGeometry(geometry);
  return pane;
}

QGroupBox* MakeGroupBox(QWidget* page, const char* name, const QString& caption) {
  auto* box = new QGroupBox(caption, page);
  box->setObjectName(QLatin1String(name));
  box->setGeometry(0, 0, 273, 205);
  box->setAutoFillBackground(true);
  return box;
}

// The first control on `page` that Tab would reach: enabled, shown and
// taking focus by Tab.
QWidget* FirstControlInTabOrder(QWidget* page) {
  for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
    if (page->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(page) &&
        (w->focusPolicy() & Qt::TabFocus)) {
      return w;
    }
  }
  return nullptr;
}

}  // namespace

TForm1::TForm1(GuiServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
  LoadGuiAssets();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(kApplicationTitle);
  setWindowIcon(ProgramIcon());
  // Minimise and close only: the window can be neither maximised nor resized.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(640, 384);
  setFont(WindowFont());
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }

  CreateControls();
  ConnectHandlers();
  RunHandler([this] { FormCreate(); });
}

void TForm1::CreateControls() {
  // Window controls, bottom to top.
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, 640, 384);
  Image1->setPixmap(QPixmap(QStringLiteral(":/orbent/background.jpg")));
  Image1->setMouseTracking(true);

  Shape1 = new QFrame(this);
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Shape1->setGeometry(480, 352, 160, 32);
  Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
  Shape1->setLineWidth(1);
  QPalette black_pen = Shape1->palette();
  black_pen.setColor(QPalette::WindowText, Qt::black);
  Shape1->setPalette(black_pen);
  Shape1->setCursor(Qt::PointingHandCursor);
  Shape1->hide();

  Notebook1 = new Notebook(this);
  Notebook1->setObjectName(QStringLiteral("Notebook1"));
  Notebook1->setGeometry(20, 88, 273, 205);
  Notebook1->setAutoFillBackground(true);
  QWidget* terms_page = Notebook1->AddPage(kTermsPage);
  QWidget* notice_page = Notebook1->AddPage(kNoticePage);
  QWidget* patch_page = Notebook1->AddPage(kPatchPage);

  OpenDialog1 = new QFileDialog(this, QStringLiteral("GBA 롬파일 열기"));
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
  OpenDialog1->setNameFilter(QStringLiteral("GBA 롬파일 (*.gba)"));
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile: a typed name of a missing file is accepted too.
  OpenDialog1->setFileMode(QFileDialog::AnyFile);
  // Qt's own dialog behaves the same everywhere; some desktops' native
  // dialogs refuse a missing file.
  OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
  OpenDialog1->setSizeGripEnabled(true);

  // Terms page.
  GroupBox1 = MakeGroupBox(terms_page, "GroupBox1", kTermsPage);
  Button1 =
      MakeButton(GroupBox1, "Button1", QStringLiteral("동의함"), QRect(112, 172, 73, 25));
  Button2 = MakeButton(GroupBox1, "Button2", QStringLiteral("동의안함"),
                       QRect(190, 172, 73, 25));
  RichEdit1 = MakePane(GroupBox1, "RichEdit1", QRect(8, 16, 257, 149), TermsText());
  Button1->setEnabled(false);
  Button2->setEnabled(false);
  setTabOrder(Button1, Button2);
  setTabOrder(Button2, RichEdit1);

  // Notice page.
  GroupBox2 = MakeGroupBox(notice_page, "GroupBox2",
                           QStringLiteral("가온마당 한글화 팀원 대모집"));
  RichEdit2 = MakePane(GroupBox2, "RichEdit2", QRect(8, 16, 257, 149), NoticeText());
  Button3 =
      MakeButton(GroupBox2, "Button3", QStringLiteral("확인"), QRect(190, 172, 73, 25));
  setTabOrder(RichEdit2, Button3);

  // Patch page.
  GroupBox3 = MakeGroupBox(patch_page, "GroupBox3", kPatchPage);
  RichEdit3 = MakePane(GroupBox3, "RichEdit3", QRect(8, 16, 257, 125), ReleaseText());
  Label1 = new QLabel(QStringLiteral("롬파일"), GroupBox3);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(8, 152, 36, 12);
  Edit1 = new QLineEdit(GroupBox3);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(48, 148, 149, 20);
  Edit1->setReadOnly(true);
  Button4 = MakeButton(GroupBox3, "Button4", QStringLiteral("찾아보기"),
                       QRect(204, 148, 61, 21));
  Button5 =
      MakeButton(GroupBox3, "Button5", QStringLiteral("패치"), QRect(204, 176, 61, 21));
  Button5->setEnabled(false);
  ProgressBar1 = new QProgressBar(GroupBox3);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(8, 176, 189, 21);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setFocusPolicy(Qt::NoFocus);
  setTabOrder(RichEdit3, Edit1);
  setTabOrder(Edit1, Button4);
  setTabOrder(Button4, Button5);
}

void TForm1::ConnectHandlers() {
  const auto on_click = [this](QPushButton* button, void (TForm1::*handler)()) {
    connect(button, &QPushButton::clicked, this,
            [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
  };
  on_click(Button1, &TForm1::Button1Click);
  on_click(Button2, &TForm1::Button2Click);
  on_click(Button3, &TForm1::Button3Click);
  on_click(Button4, &TForm1::Button4Click);
  on_click(Button5, &TForm1::Button5Click);
  Image1->installEventFilter(this);
  Shape1->installEventFilter(this);
}

void TForm1::RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    // Qt cannot carry an exception through its event loop, so every handler
    // ends here: the error box, and the window stays as it was.
    services_.ShowError(this, ErrorBoxText(QString::fromUtf8(error.what())));
  }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image1 && event->type() == QEvent::MouseMove) {
    const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    RunHandler([this, pos] { Image1MouseMove(pos.x(), pos.y()); });
  } else if (watched == Shape1 && (event->type() == QEvent::MouseButtonPress ||
                                   event->type() == QEvent::MouseButtonDblClick)) {
    // Widgets get the second press of a double-click as a double-click
    // event; it is a press all the same.
    RunHandler([this] { Shape1MouseDown(); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  RunHandler([this] { FormClose(); });
  event->accept();
}

void TForm1::ShowPage(const QString& caption) {
  QWidget* page = Notebook1->ShowPage(caption);
  if (page == nullptr) return;
  if (QWidget* first = FirstControlInTabOrder(page)) {
    first->setFocus(Qt::OtherFocusReason);
  }
}

void TForm1::FormCreate() {
  ShowPage(kTermsPage);
  // The terms gate. The scroll bar reports every way of scrolling (wheel,
  // arrows, thumb, track, keys), and a change of range too.
  const QScrollBar* bar = RichEdit1->verticalScrollBar();
  const auto check = [this] { RunHandler([this] { RichEdit1Scrolled(); }); };
  connect(bar, &QScrollBar::valueChanged, this, check);
  connect(bar, &QScrollBar::rangeChanged, this, check);
}

void TForm1::FormClose() { FormClosing = true; }

void TForm1::RichEdit1Scrolled() {
  if (TermsUnlocked || FormClosing) return;
  const QScrollBar* bar = RichEdit1->verticalScrollBar();
  // A range of zero is a pane not laid out yet (or a text that fits): there
  // is nothing to have scrolled to the end of.
  if (bar->maximum() > bar->minimum() && bar->value() == bar->maximum()) {
    Button1->setEnabled(true);
    Button2->setEnabled(true);
    TermsUnlocked = true;
  }
}

void TForm1::Button1Click() { ShowPage(kNoticePage); }

void TForm1::Button2Click() { close(); }

void TForm1::Button3Click() { ShowPage(kPatchPage); }

void TForm1::Button4Click() {
  // Edit1 holds the last chosen path; the dialog reopens at it.
  const QString previous = Edit1->text();
  if (!previous.isEmpty()) {
    const QFileInfo info(previous);
    OpenDialog1->setDirectory(info.absolutePath());
    OpenDialog1->selectFile(info.fileName());
  }
  const std::optional<QString> path = services_.ChooseFile(*OpenDialog1);
  if (!path) return;
  Edit1->setText(*path);
  Edit1->end(false);  // keeps the file name, the end of the path, in view
  Button5->setEnabled(true);
}

void TForm1::Button5Click() {
  ProgressBarSink progress(*ProgressBar1);
  MessageBoxSink messages(services_, this);
  // The engine takes paths in the file system's own encoding.
  const PatchJobOutcome outcome =
      RunPatchJob(QFile::encodeName(Edit1->text()).toStdString(), progress, messages);
  if (outcome == PatchJobOutcome::Finished) {
    Button5->setEnabled(false);
    close();
  }
}

void TForm1::Image1MouseMove(int x, int y) {
  const QRect r = Shape1->geometry();
  const bool inside =
      r.left() < x && x < r.left() + r.width() && r.top() < y && y < r.top() + r.height();
  Shape1->setVisible(inside);
}

void TForm1::Shape1MouseDown() { OpenInBrowser(QString::fromUtf8(HomepageUrl)); }

void TForm1::OpenInBrowser(const QString& url) {
  if (!services_.OpenUrl(QUrl(url))) services_.ShowMessage(this, kBrowserFailedMessage);
}

}  // namespace orbent::gui
