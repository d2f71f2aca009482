/*
 * Keeps captions_ in step with the stacked widgets, so one index serves both lists; a page added
 * other than through AddPage would break that pairing for ShowPage and ActivePageCaption.
 */
#include "notebook.h"

namespace orbent::gui {

QWidget* Notebook::AddPage(const QString& caption) {
  auto* page = new QWidget(this);
  captions_.append(caption);
  addWidget(page);
  return page;
}

QWidget* Notebook::ShowPage(const QString& caption) {
  for (int i = 0; i < captions_.size(); ++i) {
    if (captions_[i].compare(caption, Qt::CaseInsensitive) == 0) {
      setCurrentIndex(i);
      return widget(i);
    }
  }
  return nullptr;
}

QString Notebook::ActivePageCaption() const {
  const int index = currentIndex();
  return index >= 0 && index < captions_.size() ? captions_[index] : QString();
}

}  // namespace orbent::gui
