#pragma once

#include <QTextEdit>

class QFocusEvent;
class QKeyEvent;
class QPaintEvent;

namespace orbent::gui {

// The kind of RichEdit1 to RichEdit3: read-only text, wrapped at the pane's
// width, in a sunken frame with a vertical scroll bar shown while the text
// does not fit. It has no caret; the keys scroll: arrows by a line, Page
// Up/Down by a page, Home/End and Ctrl+Home/Ctrl+End to either end, so every
// key that reads to the end brings the scroll bar to its end.
class TextPane : public QTextEdit {
  Q_OBJECT

 public:
  TextPane(const QString& text, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  static constexpr int kFocusLineWidth = 2;
};

}  // namespace orbent::gui
