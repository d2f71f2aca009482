#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "orbent/build_info.h"
#include "qt_text.h"
#include "window_controller.h"
#include "window_view.h"

class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QShowEvent;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace orbent::ui {
struct ControlEntry;
}

namespace orbent::gui {

class GuiServices;
class HomepageLink;
class Notebook;
class PushButton;
class TextPane;

// Form1, the program's one window: a fixed 640 x 384 client area over the
// background picture, a notebook whose three pages (terms, notice, patch)
// the user walks through in order, and the homepage hotspot in the
// bottom-right corner. Every control carries its name as its object name,
// and the name a screen reader speaks from ui_common's accessible_names; the
// homepage corner is also reached by a key (ui::kHomepageKeyName) and by a
// screen reader's action on it.
//
// A build that carries the stand-in patch instead of the real translation
// shows a line saying so across the top (Label2); the real build's window has
// no such line.
//
// A ROM file dropped on the window while the patch page shows is taken as if
// chosen with Browse; on the earlier pages, and while the patch job runs, a
// drop changes nothing.
//
// What the window does is ui::WindowController's; the window turns Qt's
// events into its calls, through RunHandler, and is its view.
class TForm1 : public QWidget, public ui::WindowView {
  Q_OBJECT

 public:
  // `services` must outlive the window. `stand_in_patch` says whether to mark
  // the window as carrying the stand-in patch; it is this build's fact
  // unless a test asks for the other. `job` is what Patch runs: the engine's
  // job with the built-in patch, unless a test gives one of its own.
  explicit TForm1(GuiServices& services,
                  bool stand_in_patch = orbent::EmbeddedPatchIsStandIn(),
                  ui::WindowController::PatchJob job = RunPatchJob,
                  QWidget* parent = nullptr);

  // Shows the page captioned `caption` (letter case ignored, first match)
  // and moves the keyboard focus to its first enabled control in tab order.
  // A caption that names no page changes nothing.
  void ShowPage(const QString& caption);

  // A ROM path the program was started with (Open With on the desktop), in
  // the file system's own bytes; a relative one is taken from the current
  // folder. The controller takes it as it takes a drop, once the patch page
  // shows.
  void TakeRomGivenAtStart(const std::string& path);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The controls from the layout tables (form_controls.cpp).
  void CreateControls(bool stand_in_patch);
  QWidget* CreateControl(const ui::ControlEntry& entry, QWidget* parent);
  // Image1's picture, the one made for the window's scale.
  void ShowBackground();
  template <typename T>
  T* Child(std::string_view name) const;
  void ConnectHandlers();
  void RunHandler(const std::function<void()>& handler);

  void FormCreate();
  void FormClose();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void RichEdit1Scrolled();
  void Image1MouseMove(int x, int y);
  void Shape1MouseDown();

  // ui::WindowView
  void ShowPage(std::string_view caption) override;
  std::string PageShown() const override;
  void SetEnabled(std::string_view control, bool enabled) override;
  void ShowRomPath(const std::string& path) override;
  void ShowHotspot(bool shown) override;
  void ShowMessage(std::string_view text) override;
  bool AskYesNo(std::string_view text) override;
  void ShowError(const std::exception& error) noexcept override;
  void ShowUnknownError() noexcept override;
  void Close() override;
  bool OpenBrowser(std::string_view url) override;
  std::optional<ui::RomFile> ChooseFile(const std::string& start) override;
  void SetProgressMax(int32_t max) override;
  void SetProgressPosition(int32_t position) override;
  // Lets the window paint while the patch job holds the event loop.
  void KeepPainting();

  GuiServices& services_;
  ui::WindowController controller_;
  qreal background_ratio_ = 0;  // the scale Image1's picture was drawn for
  bool watching_screen_ = false;

  QLabel* Image1 = nullptr;        // background; its pointer moves drive the hotspot
  HomepageLink* Shape1 = nullptr;  // hotspot frame over the credit line
  Notebook* Notebook1 = nullptr;   // the three pages
  QGroupBox* GroupBox1 = nullptr;  // terms page
  QGroupBox* GroupBox2 = nullptr;  // notice page
  QGroupBox* GroupBox3 = nullptr;  // patch page
  PushButton* Button1 = nullptr;   // Agree
  PushButton* Button2 = nullptr;   // Disagree
  PushButton* Button3 = nullptr;   // OK, leaves the notice
  PushButton* Button4 = nullptr;   // Browse
  PushButton* Button5 = nullptr;   // Patch
  TextPane* RichEdit1 = nullptr;   // terms text, guarded by the scroll gate
  TextPane* RichEdit2 = nullptr;   // notice text
  TextPane* RichEdit3 = nullptr;   // release notes
  QLabel* Label1 = nullptr;        // "롬파일"
  QLabel* Label2 = nullptr;        // stand-in build notice; only in such a build
  QLineEdit* Edit1 = nullptr;      // chosen ROM path as shown, set only by the dialog
  QProgressBar* ProgressBar1 = nullptr;  // the patch job's progress
  QFileDialog* OpenDialog1 = nullptr;    // ROM chooser; keeps the last path
};

template <typename T>
T* TForm1::Child(std::string_view name) const {
  return findChild<T*>(ToQString(name));
}

}  // namespace orbent::gui
