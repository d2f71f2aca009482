/*
 * Tells Qt's accessibility layer how to describe the window and the homepage link. Once
 * InterfaceFor is registered, Qt calls it with a class name and an object when it needs an
 * interface, and owns what it returns.
 */
#include "accessible_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QStringList>

#include "Unit1.h"
#include "accessible_names.h"
#include "homepage_link.h"
#include "qt_text.h"

namespace orbent::gui {

namespace {

class HomepageLinkInterface final : public QAccessibleWidget {
 public:
  explicit HomepageLinkInterface(HomepageLink* link)
      : QAccessibleWidget(link, QAccessible::Link) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    // The frame shows only under the pointer; the corner it frames is
    // always on the picture.
    state.invisible = false;
    state.offscreen = false;
    state.linked = true;
    return state;
  }

  // QAccessibleWidget gives an empty rectangle for a hidden widget; this one gives the corner's
  // screen position even while the frame is hidden.
  QRect rect() const override {
    const QWidget* link = widget();
    return QRect(link->mapToGlobal(QPoint(0, 0)), link->size());
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Accelerator) return ToQString(ui::kHomepageKeyName);
    return QAccessibleWidget::text(t);
  }

  QStringList actionNames() const override { return {pressAction()}; }

  void doAction(const QString& action) override {
    // An action of another name does nothing.
    if (action == pressAction()) static_cast<HomepageLink*>(widget())->Activate();
  }

  QStringList keyBindingsForAction(const QString& action) const override {
    if (action != pressAction()) return {};
    return {ToQString(ui::kHomepageKeyName)};
  }
};

// Qt asks again with each base class's name after a null answer, so subclasses match too and other
// widgets get Qt's own interface.
QAccessibleInterface* InterfaceFor(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String(TForm1::staticMetaObject.className())) {
    // Named by its title, as every window is.
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  }
  if (class_name == QLatin1String(HomepageLink::staticMetaObject.className())) {
    return new HomepageLinkInterface(static_cast<HomepageLink*>(object));
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
  // The static's initialiser runs once, so a second TForm1 does not register the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(InterfaceFor);
    return true;
  }();
  (void)installed;
}

}  // namespace orbent::gui
