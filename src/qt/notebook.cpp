/*
 * Keeps captions_ in step with the stacked pages, so an index found in one serves the other; a
 * page added other than through AddPage would break that.
 */
#include "notebook.h"

#include "page_flow.h"
#include "qt_text.h"

namespace orbent::gui {

QWidget* Notebook::AddPage(const QString& caption) {
  auto* page = new QWidget(this);
  captions_.push_back(caption.toStdString());
  addWidget(page);
  return page;
}

QWidget* Notebook::ShowPage(const QString& caption) {
  // These views borrow the strings in captions_, so they must not outlive a change to it.
  const std::vector<std::string_view> captions(captions_.begin(), captions_.end());
  const std::optional<std::size_t> index = ui::FindPage(captions, caption.toStdString());
  if (!index) return nullptr;
  setCurrentIndex(static_cast<int>(*index));
  return widget(static_cast<int>(*index));
}

QString Notebook::ActivePageCaption() const {
  const int index = currentIndex();
  // With no pages currentIndex() is -1, which gives the empty string.
  return index >= 0 && static_cast<std::size_t>(index) < captions_.size()
             ? ToQString(captions_[index])
             : QString();
}

}  // namespace orbent::gui
