#pragma once

#include <QStackedWidget>
#include <string>
#include <vector>

namespace orbent::gui {

// Pages stacked in one place, one shown at a time, no tabs; each page is
// known by its caption. The first page added shows first.
class Notebook : public QStackedWidget {
  Q_OBJECT

 public:
  using QStackedWidget::QStackedWidget;

  // Adds an empty page captioned `caption` after the others and returns it;
  // the notebook owns it.
  QWidget* AddPage(const QString& caption);

  // Shows the first page whose caption equals `caption`, letter case
  // ignored, and returns it. Returns nullptr and changes nothing when no
  // page has that caption.
  QWidget* ShowPage(const QString& caption);

  // The caption of the page shown, or "" when there is none.
  QString ActivePageCaption() const;

 private:
  std::vector<std::string> captions_;  // UTF-8, by page index
};

}  // namespace orbent::gui
