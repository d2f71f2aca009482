#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QCloseEvent;
class QEvent;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orbent::gui {

class GuiServices;
class Notebook;
class TextPane;

// Form1, the program's one window: a fixed 640 x 384 client area over the
// background picture, a notebook whose three pages (terms, notice, patch)
// the user walks through in order, and the homepage hotspot in the
// bottom-right corner. Every control carries its name as its object name.
//
// Every handler is entered through RunHandler, the program's top-level error
// handler: an exception escaping a handler is shown in the error box and the
// window stays in the state it had reached.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // `services` must outlive the window.
  explicit TForm1(GuiServices& services, QWidget* parent = nullptr);

  // Shows the page captioned `caption` (letter case ignored, first match)
  // and moves the keyboard focus to its first enabled control in tab order.
  // A caption that names no page changes nothing.
  void ShowPage(const QString& caption);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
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
  void OpenInBrowser(const QString& url);

  GuiServices& services_;

  QLabel* Image1 = nullptr;        // background; its pointer moves drive the hotspot
  QFrame* Shape1 = nullptr;        // hotspot frame over the credit line
  Notebook* Notebook1 = nullptr;   // the three pages
  QGroupBox* GroupBox1 = nullptr;  // terms page
  QGroupBox* GroupBox2 = nullptr;  // notice page
  QGroupBox* GroupBox3 = nullptr;  // patch page
  QPushButton* Button1 = nullptr;  // Agree
  QPushButton* Button2 = nullptr;  // Disagree
  QPushButton* Button3 = nullptr;  // OK, leaves the notice
  QPushButton* Button4 = nullptr;  // Browse
  QPushButton* Button5 = nullptr;  // Patch
  TextPane* RichEdit1 = nullptr;   // terms text, guarded by the scroll gate
  TextPane* RichEdit2 = nullptr;   // notice text
  TextPane* RichEdit3 = nullptr;   // release notes
  QLabel* Label1 = nullptr;        // "롬파일"
  QLineEdit* Edit1 = nullptr;      // chosen ROM path, set only by the dialog
  QProgressBar* ProgressBar1 = nullptr;  // the patch job's progress
  QFileDialog* OpenDialog1 = nullptr;    // ROM chooser; keeps the last path

  // The terms gate: set once Agree and Disagree have been enabled, after
  // which the gate has nothing left to do.
  bool TermsUnlocked = false;
  // Set by FormClose; the gate stays inert while the window goes away.
  bool FormClosing = false;
};

}  // namespace orbent::gui
