#pragma once

#include <QByteArrayView>
#include <QList>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <utility>

#include "Unit1.h"
#include "fake_gui_services.h"

class QScrollBar;
class QWindow;

// One window as the program shows it, with a fake for the boxes, the dialog
// and the browser; its Patch runs `job`, the built-in patch's unless a test
// gives its own (patch_file_job.h).
struct FormFixture {
  FakeGuiServices services;
  std::unique_ptr<orbent::gui::TForm1> form;

  explicit FormFixture(orbent::ui::WindowController::PatchJob job = orbent::RunPatchJob)
      : form(std::make_unique<orbent::gui::TForm1>(
            services, orbent::EmbeddedPatchIsStandIn(), std::move(job))) {}

  // Shows the window and waits until it is exposed and active. Returns false
  // if that does not happen.
  [[nodiscard]] bool Show();

  // The control with object name `name`; aborts the test when there is none.
  template <typename T>
  T* Control(const char* name) const {
    T* control = form->findChild<T*>(QLatin1String(name));
    if (control == nullptr) qFatal("window has no control %s", name);
    return control;
  }

  QString ActivePage() const;
  QScrollBar* TermsScrollBar() const;
  // Scrolls the terms to their end, as the user would before agreeing.
  void ScrollTermsToEnd() const;
  // Walks to page `page` as a user does: 0 the terms (left locked), 1 the
  // notice (terms scrolled, Agree), 2 the patch page (and OK).
  void GoToPage(int page) const;
  // Terms scrolled, Agree, OK: the patch page.
  void GoToPatchPage() const { GoToPage(2); }
};

// What a drag brings, as the platform hands it to the window: enter, move
// and drop at `pos` of the client area. QWidgetWindow then picks the control
// under the pointer and walks up to the first that takes drops, exactly as
// for a drag from a file manager. Returns whether the window accepted the
// drop.
bool DragAndDrop(QWindow* window, QPoint pos, const QList<QUrl>& urls);

// Writes a ROM image of `size` bytes (8 MiB unless said) whose cartridge
// title (12 bytes at 0xA0) is `title`, padded with zero bytes.
[[nodiscard]] bool WriteRom(const QString& path, QByteArrayView title,
                            qsizetype size = 8 * 1024 * 1024);

// The cartridge title of the one game the patch is for.
inline constexpr QByteArrayView kRightTitle = "MARLOCKVESTA";
