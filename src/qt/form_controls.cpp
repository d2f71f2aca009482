// The window's controls, made from the layout tables of ui_common: each
// control of its kind, at its place, with its name, its accessible name and
// its tab order; the stand-in line and the file dialog.

#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <algorithm>
#include <utility>
#include <vector>

#include "Unit1.h"
#include "accessible_names.h"
#include "homepage_link.h"
#include "notebook.h"
#include "push_button.h"
#include "qt_shapes.h"
#include "qt_text.h"
#include "text_pane.h"
#include "window_colors.h"
#include "window_layout.h"
#include "window_texts.h"

namespace orbent::gui {

QWidget* TForm1::CreateControl(const ui::ControlEntry& entry, QWidget* parent) {
  const QString text = ToQString(entry.text);
  QWidget* control = nullptr;
  switch (entry.kind) {
    case ui::ControlKind::kPicture:
    case ui::ControlKind::kLabel:
      control = new QLabel(text, parent);
      break;
    case ui::ControlKind::kShape:
      control = new HomepageLink(parent);
      break;
    case ui::ControlKind::kNotebook:
      control = new Notebook(parent);
      control->setAutoFillBackground(true);
      break;
    case ui::ControlKind::kGroupBox:
      control = new QGroupBox(text, parent);
      control->setAutoFillBackground(true);
      break;
    case ui::ControlKind::kButton:
      control = new PushButton(text, parent);
      break;
    case ui::ControlKind::kTextPane:
      control = new TextPane(text, parent);
      break;
    case ui::ControlKind::kEdit: {
      auto* edit = new QLineEdit(text, parent);
      edit->setReadOnly(true);
      edit->setAcceptDrops(false);  // a dropped ROM goes to the window
      control = edit;
      break;
    }
    case ui::ControlKind::kProgressBar: {
      auto* bar = new QProgressBar(parent);
      bar->setRange(0, 100);
      bar->setValue(0);
      bar->setTextVisible(false);
      bar->setFocusPolicy(Qt::NoFocus);
      QPalette look = bar->palette();
      look.setColor(QPalette::Base, ToQColor(ui::kProgressTrackColor));
      look.setColor(QPalette::Highlight, ToQColor(ui::kProgressFillColor));
      bar->setPalette(look);
      control = bar;
      break;
    }
  }
  control->setObjectName(ToQString(entry.name));
  control->setAccessibleName(ToQString(ui::AccessibleName(entry.name)));
  control->setGeometry(ToQRect(entry.bounds));
  control->setEnabled(entry.enabled);
  return control;
}

void TForm1::CreateControls(bool stand_in_patch) {
  // Window controls, bottom to top.
  for (const ui::ControlEntry& entry : ui::WindowControls()) CreateControl(entry, this);
  Image1 = Child<QLabel>("Image1");
  ShowBackground();
  Image1->setMouseTracking(true);

  Shape1 = Child<HomepageLink>("Shape1");
  Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
  Shape1->setLineWidth(1);
  QPalette frame = Shape1->palette();
  frame.setColor(QPalette::WindowText, ToQColor(ui::kHotspotFrameColor));
  Shape1->setPalette(frame);
  Shape1->setCursor(Qt::PointingHandCursor);
  Shape1->hide();

  // The pages, each with its group box and the controls in it, chained in
  // their tab order.
  Notebook1 = Child<Notebook>("Notebook1");
  for (const ui::PageEntry& page_entry : ui::Pages()) {
    QWidget* page = Notebook1->AddPage(ToQString(page_entry.caption));
    QWidget* box = CreateControl(page_entry.group_box, page);
    std::vector<std::pair<int, QWidget*>> tab_stops;
    for (const ui::ControlEntry& entry : page_entry.controls) {
      QWidget* control = CreateControl(entry, box);
      if (entry.tab_order != ui::kNoTabStop)
        tab_stops.emplace_back(entry.tab_order, control);
    }
    std::ranges::sort(tab_stops);
    for (std::size_t i = 1; i < tab_stops.size(); ++i) {
      setTabOrder(tab_stops[i - 1].second, tab_stops[i].second);
    }
  }
  GroupBox1 = Child<QGroupBox>("GroupBox1");
  GroupBox2 = Child<QGroupBox>("GroupBox2");
  GroupBox3 = Child<QGroupBox>("GroupBox3");
  Button1 = Child<PushButton>("Button1");
  Button2 = Child<PushButton>("Button2");
  Button3 = Child<PushButton>("Button3");
  Button4 = Child<PushButton>("Button4");
  Button5 = Child<PushButton>("Button5");
  RichEdit1 = Child<TextPane>("RichEdit1");
  RichEdit2 = Child<TextPane>("RichEdit2");
  RichEdit3 = Child<TextPane>("RichEdit3");
  Label1 = Child<QLabel>("Label1");
  Edit1 = Child<QLineEdit>("Edit1");
  ProgressBar1 = Child<QProgressBar>("ProgressBar1");
  // A screen reader names a field by its label, and says which label it is.
  for (QLabel* label : findChildren<QLabel*>()) {
    const std::string_view labelled =
        ui::LabelledControl(label->objectName().toStdString());
    if (!labelled.empty()) label->setBuddy(Child<QWidget>(labelled));
  }

  if (stand_in_patch) {
    Label2 = static_cast<QLabel*>(CreateControl(ui::StandInNotice(), this));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setAutoFillBackground(true);
    QPalette warning = Label2->palette();
    warning.setColor(QPalette::Window, ToQColor(ui::kStandInNoticeColor));
    warning.setColor(QPalette::WindowText, ToQColor(ui::kStandInNoticeTextColor));
    Label2->setPalette(warning);
  }

  OpenDialog1 = new QFileDialog(this, ToQString(ui::kOpenDialogTitle));
  OpenDialog1->setObjectName(ToQString(ui::kOpenDialogName));
  OpenDialog1->setNameFilter(ToQString(ui::kRomFilterText));
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile: a typed name of a missing file is accepted too.
  OpenDialog1->setFileMode(QFileDialog::AnyFile);
  // Qt's own dialog behaves the same everywhere; some desktops' native
  // dialogs refuse a missing file.
  OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
  OpenDialog1->setSizeGripEnabled(true);
}

}  // namespace orbent::gui
