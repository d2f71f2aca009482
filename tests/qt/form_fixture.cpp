/*
 * Shows the form and drives it with synthetic clicks and drag events that Qt delivers before each
 * call returns, and writes ROM images to serve as input.
 */
#include "form_fixture.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include "notebook.h"

bool FormFixture::Show() {
  form->show();
  form->activateWindow();
  return QTest::qWaitForWindowExposed(form.get()) &&
         QTest::qWaitForWindowActive(form.get());
}

QString FormFixture::ActivePage() const {
  return Control<orbent::gui::Notebook>("Notebook1")->ActivePageCaption();
}

QScrollBar* FormFixture::TermsScrollBar() const {
  return Control<QTextEdit>("RichEdit1")->verticalScrollBar();
}

void FormFixture::ScrollTermsToEnd() const {
  QScrollBar* bar = TermsScrollBar();
  bar->setValue(bar->maximum());
}

// Clicks forward from the first page and never back: 0 does nothing, 1 clicks Button1, 2 clicks
// Button1 and then Button3.
void FormFixture::GoToPage(int page) const {
  if (page >= 1) {
    ScrollTermsToEnd();
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
  }
  if (page >= 2) QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
}

// Sending is synchronous, so the data on the stack outlives every event. The move's acceptance
// decides whether a drop follows; a refused drag ends with a leave instead and returns false.
bool DragAndDrop(QWindow* window, QPoint pos, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  const QPointF at(pos);
  QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &move);
  if (!move.isAccepted()) {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);
    return false;
  }
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  return drop.isAccepted();
}

bool WriteRom(const QString& path, QByteArrayView title, qsizetype size) {
  QByteArray image(size, '\x5A');
  // Cut or zero-padded to exactly 12 bytes, so "ABC" gets nine zeros. With a size of at least 0xAC
  // the replacement keeps the image's length.
  const QByteArray field = title.toByteArray().leftJustified(12, '\0', true);
  image.replace(0xA0, 12, field);
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(image) == image.size();
}
