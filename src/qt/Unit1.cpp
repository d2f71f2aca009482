#include "Unit1.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "accessible_names.h"
#include "accessible_window.h"
#include "app_identity.h"
#include "background_pictures.h"
#include "error_box_text.h"
#include "gui_assets.h"
#include "gui_services.h"
#include "homepage_link.h"
#include "local_path.h"
#include "notebook.h"
#include "page_flow.h"
#include "push_button.h"
#include "qt_shapes.h"
#include "qt_text.h"
#include "text_pane.h"
#include "window_colors.h"
#include "window_layout.h"
#include "window_texts.h"

namespace orbent::gui {

namespace {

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

// Whether the last line of `pane`'s text is in view from its top to its
// bottom: where the text's layout put that line, against the viewport. The
// scroll bar's end alone is the toolkit's arithmetic, which need not mean
// the line can be read.
bool LastLineInView(const QTextEdit& pane) {
  const QTextDocument& document = *pane.document();
  // A line break after the last line makes an empty block that shows no
  // text.
  QTextBlock block = document.lastBlock();
  while (block.isValid() && block.text().isEmpty() && block != document.firstBlock()) {
    block = block.previous();
  }
  const QTextLayout* layout = block.layout();
  if (layout == nullptr || layout->lineCount() == 0) return false;  // not laid out
  const QRectF block_rect = document.documentLayout()->blockBoundingRect(block);
  const QRectF line =
      layout->lineAt(layout->lineCount() - 1).rect().translated(block_rect.topLeft());
  const qreal top = line.top() - pane.verticalScrollBar()->value();
  return top >= 0 && top + line.height() <= pane.viewport()->height();
}

// What is at `path`, in the file system's own bytes, for the controller. A
// path that cannot be looked at counts as a file: the engine's refusal
// names what is wrong with it.
ui::DroppedItem LocalItem(const std::string& path) {
  std::error_code ignored;
  const bool folder = std::filesystem::is_directory(path, ignored);
  return {folder ? ui::DroppedItem::Kind::kFolder : ui::DroppedItem::Kind::kFile, {path}};
}

// What a drag carries, each address described; the controller decides.
std::vector<ui::DroppedItem> DroppedItems(const QMimeData* data) {
  std::vector<ui::DroppedItem> items;
  if (data == nullptr || !data->hasUrls()) return items;
  for (const QUrl& url : data->urls()) {
    items.push_back(url.isLocalFile()
                        ? LocalItem(LocalPathOf(url))
                        : ui::DroppedItem{ui::DroppedItem::Kind::kNoFile, {}});
  }
  return items;
}

}  // namespace

TForm1::TForm1(GuiServices& services, bool stand_in_patch,
               ui::WindowController::PatchJob job, QWidget* parent)
    : QWidget(parent), services_(services), controller_(*this, std::move(job)) {
  LoadGuiAssets();
  InstallAccessibleInterfaces();
  setObjectName(ToQString(ui::kWindowName));
  setWindowTitle(kApplicationTitle);
  setWindowIcon(ProgramIcon());
  // Minimise and close only: the window can be neither maximised nor resized.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(ui::kClientWidth, ui::kClientHeight);
  setFont(WindowFont());
  QPalette panel = palette();
  panel.setColor(QPalette::Window, ToQColor(ui::kPanelColor));
  setPalette(panel);
  setAutoFillBackground(true);
  setAcceptDrops(true);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }

  CreateControls(stand_in_patch);
  ConnectHandlers();
  RunHandler([this] { FormCreate(); });
}

void TForm1::ShowBackground() {
  const qreal ratio = devicePixelRatioF();
  const ui::BackgroundPicture& made_for = ui::BackgroundPictureFor(qRound(ratio * 100));
  QPixmap picture(QStringLiteral(":/orbent/") + ToQString(made_for.file));
  // Drawn in the screen's own pixels: a picture made for another scale is
  // scaled here once, smoothly, rather than by each paint.
  const QSize pixels(qRound(ui::kClientWidth * ratio), qRound(ui::kClientHeight * ratio));
  if (!picture.isNull() && picture.size() != pixels) {
    picture = picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  picture.setDevicePixelRatio(ratio);
  Image1->setPixmap(picture);
  background_ratio_ = ratio;
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // On a screen of another scale the background is drawn again for it.
  if (QWindow* window = windowHandle(); window != nullptr && !watching_screen_) {
    watching_screen_ = true;
    connect(window, &QWindow::screenChanged, this, [this] {
      if (devicePixelRatioF() != background_ratio_) ShowBackground();
    });
  }
  if (devicePixelRatioF() != background_ratio_) ShowBackground();
}

void TForm1::ConnectHandlers() {
  const auto on_click = [this](PushButton* button, void (TForm1::*handler)()) {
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
  // The homepage without the mouse: a screen reader's action on the link,
  // and a key. Queued, since a screen reader asks from its own call, which
  // a message box must not hold up.
  connect(
      Shape1, &HomepageLink::Activated, this,
      [this] { RunHandler([this] { Shape1MouseDown(); }); }, Qt::QueuedConnection);
  auto* homepage_key = new QShortcut(QKeySequence(ToQString(ui::kHomepageKeyName)), this);
  homepage_key->setContext(Qt::WindowShortcut);
  homepage_key->setAutoRepeat(false);  // held down, it still opens one browser
  connect(homepage_key, &QShortcut::activated, this,
          [this] { RunHandler([this] { Shape1MouseDown(); }); });
}

void TForm1::RunHandler(const std::function<void()>& handler) {
  controller_.Run(handler);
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
  // The window system's close arrives while the job lets the window paint;
  // the controller says whether it is taken.
  if (!controller_.MayClose()) {
    event->ignore();
    return;
  }
  RunHandler([this] { FormClose(); });
  event->accept();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  // Refused here, the drag shows the "no drop" pointer over the window.
  if (controller_.DroppedRom(DroppedItems(event->mimeData()))) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  if (controller_.DroppedRom(DroppedItems(event->mimeData()))) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void TForm1::dropEvent(QDropEvent* event) {
  const std::vector<ui::DroppedItem> dropped = DroppedItems(event->mimeData());
  if (!controller_.DroppedRom(dropped)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  RunHandler([this, &dropped] { controller_.DropRom(dropped); });
}

void TForm1::ShowPage(const QString& caption) {
  QWidget* page = Notebook1->ShowPage(caption);
  if (page == nullptr) return;
  if (QWidget* first = FirstControlInTabOrder(page)) {
    first->setFocus(Qt::OtherFocusReason);
  }
}

void TForm1::TakeRomGivenAtStart(const std::string& path) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  const ui::DroppedItem given = path.empty() || error
                                    ? ui::DroppedItem{ui::DroppedItem::Kind::kNoFile, {}}
                                    : LocalItem(full.string());
  RunHandler([this, &given] { controller_.RomGivenAtStart(given); });
}

void TForm1::FormCreate() {
  controller_.FormCreate();
  // The terms gate. The scroll bar reports every way of scrolling (wheel,
  // arrows, thumb, track, keys), and a change of range too.
  const QScrollBar* bar = RichEdit1->verticalScrollBar();
  const auto check = [this] { RunHandler([this] { RichEdit1Scrolled(); }); };
  connect(bar, &QScrollBar::valueChanged, this, check);
  connect(bar, &QScrollBar::rangeChanged, this, check);
}

void TForm1::FormClose() { controller_.FormClose(); }

void TForm1::RichEdit1Scrolled() {
  // Measured only while the gate waits: each measure walks the text's
  // layout.
  if (!controller_.TermsGateWaiting()) return;
  const QScrollBar* bar = RichEdit1->verticalScrollBar();
  // A range of zero is a pane not laid out yet, or a text that fits.
  controller_.TermsPaneChanged(
      {bar->maximum() > bar->minimum(), LastLineInView(*RichEdit1)});
}

void TForm1::Button1Click() { controller_.Button1Click(); }

void TForm1::Button2Click() { controller_.Button2Click(); }

void TForm1::Button3Click() { controller_.Button3Click(); }

void TForm1::Button4Click() { controller_.Button4Click(); }

void TForm1::Button5Click() { controller_.Button5Click(); }

void TForm1::Image1MouseMove(int x, int y) {
  const QRect r = Shape1->geometry();
  controller_.Image1MouseMove({r.left(), r.top(), r.width(), r.height()}, x, y);
}

void TForm1::Shape1MouseDown() { controller_.Shape1MouseDown(); }

// --- ui::WindowView ------------------------------------------------------

void TForm1::ShowPage(std::string_view caption) { ShowPage(ToQString(caption)); }

std::string TForm1::PageShown() const {
  return Notebook1->ActivePageCaption().toStdString();
}

void TForm1::SetEnabled(std::string_view control, bool enabled) {
  Child<QWidget>(control)->setEnabled(enabled);
}

void TForm1::ShowRomPath(const std::string& path) {
  // A name that is not UTF-8 (an old CP949 folder) shows as the locale reads
  // it; the controller keeps the bytes.
  Edit1->setText(QFile::decodeName(QByteArray::fromStdString(path)));
  Edit1->end(false);  // keeps the file name, the end of the path, in view
}

void TForm1::ShowHotspot(bool shown) { Shape1->setVisible(shown); }

void TForm1::ShowMessage(std::string_view text) {
  services_.ShowMessage(this, ToQString(text));
}

bool TForm1::AskYesNo(std::string_view text) {
  return services_.AskYesNo(this, ToQString(text));
}

void TForm1::ShowError(const std::exception& error) noexcept {
  services_.ShowError(this, ToQString(ui::ErrorBoxText(error)));
}

void TForm1::ShowUnknownError() noexcept {
  services_.ShowError(this, QString::fromWCharArray(ui::kUnknownFailureBoxText));
}

void TForm1::Close() { close(); }

bool TForm1::OpenBrowser(std::string_view url) {
  return services_.OpenUrl(QUrl(ToQString(url)));
}

std::optional<ui::RomFile> TForm1::ChooseFile(const std::string& start) {
  if (!start.empty()) {
    // Decoded as ShowRomPath shows it: a name that is not UTF-8 is found
    // again as the locale reads it.
    const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(start)));
    OpenDialog1->setDirectory(info.absolutePath());
    OpenDialog1->selectFile(info.fileName());
  }
  const std::optional<QUrl> url = services_.ChooseFile(*OpenDialog1);
  if (!url || !url->isLocalFile()) return std::nullopt;
  return ui::RomFile{LocalPathOf(*url)};
}

void TForm1::SetProgressMax(int32_t max) {
  ProgressBar1->setMaximum(max);
  KeepPainting();
}

void TForm1::SetProgressPosition(int32_t position) {
  ProgressBar1->setValue(position);
  KeepPainting();
}

void TForm1::KeepPainting() {
  // The job holds the event loop: what waits to be painted, and what the
  // window system asks, is handled now. The user's input is kept for after
  // the job, as it would be without this.
  //
  // More kinds of events get through here than in the Win32 window, which
  // dispatches WM_PAINT alone (and what is sent to it), and the difference
  // is Qt's: a widget paints on a posted update request, and learns what to
  // repaint from the window system's expose events, which come in one queue
  // with its other requests (a close, a drag and its drop, a screen
  // reader's action). QEventLoop can hold back the user's input, but cannot
  // pick the paints out of the rest. Whatever else comes through is a
  // request, and the controller refuses every request while the job runs
  // (WindowController::Busy, MayClose).
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace orbent::gui
