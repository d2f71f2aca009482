// What a screen reader hears: the window is a frame with its title, every
// control of every page is named from the tables with the role of its kind,
// no two that show together share a name (but a label and its field), the
// locked buttons are unavailable, and the homepage corner is a link that a
// screen reader's action and a key open.

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <set>
#include <string>

#include "accessible_names.h"
#include "form_fixture.h"
#include "homepage_url.h"
#include "window_layout.h"

namespace {

using orbent::ui::ControlEntry;
using orbent::ui::ControlKind;

QAccessibleInterface* Accessible(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

QAccessible::Role RoleOf(ControlKind kind) {
  constexpr struct {
    ControlKind kind;
    QAccessible::Role role;
  } kRoles[] = {
      {ControlKind::kPicture, QAccessible::Graphic},
      {ControlKind::kShape, QAccessible::Link},
      {ControlKind::kNotebook, QAccessible::LayeredPane},
      {ControlKind::kGroupBox, QAccessible::Grouping},
      {ControlKind::kButton, QAccessible::Button},
      {ControlKind::kTextPane, QAccessible::EditableText},
      {ControlKind::kLabel, QAccessible::StaticText},
      {ControlKind::kEdit, QAccessible::EditableText},
      {ControlKind::kProgressBar, QAccessible::ProgressBar},
  };
  for (const auto& r : kRoles) {
    if (r.kind == kind) return r.role;
  }
  return QAccessible::NoRole;
}

// The names of everything under `node` a screen reader is shown, depth
// first: what it would read out on the page.
void CollectShownNames(QAccessibleInterface* node, QStringList& names) {
  for (int i = 0; i < node->childCount(); ++i) {
    QAccessibleInterface* child = node->child(i);
    if (child == nullptr || child->state().invisible) continue;
    const QString name = child->text(QAccessible::Name);
    if (!name.isEmpty()) names.append(name);
    CollectShownNames(child, names);
  }
}

QUrl Homepage() { return QUrl(QString::fromUtf8(orbent::ui::HomepageUrl)); }

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void WindowIsFrameNamedByTitle();
  void EveryControlIsNamedFromTables_data();
  void EveryControlIsNamedFromTables();
  void LockedButtonsAreUnavailable();
  void HomepageCornerIsLinkThatScreenReaderPresses();
  void HomepageKeyOpensHomepageOnEveryPage_data();
  void HomepageKeyOpensHomepageOnEveryPage();
};

void AccessibilityTest::WindowIsFrameNamedByTitle() {
  FormFixture f;
  QVERIFY(f.Show());
  QAccessibleInterface* window = Accessible(f.form.get());
  QVERIFY(window != nullptr);
  QCOMPARE(window->role(), QAccessible::Window);
  QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Orbent Patcher"));
}

void AccessibilityTest::EveryControlIsNamedFromTables_data() {
  QTest::addColumn<int>("page");
  QTest::newRow("terms") << 0;
  QTest::newRow("notice") << 1;
  QTest::newRow("patch") << 2;
}

void AccessibilityTest::EveryControlIsNamedFromTables() {
  QFETCH(int, page);
  FormFixture f;
  QVERIFY(f.Show());
  f.GoToPage(page);
  const orbent::ui::PageEntry& entry = orbent::ui::Pages()[page];
  std::vector<ControlEntry> controls(orbent::ui::WindowControls().begin(),
                                     orbent::ui::WindowControls().end());
  controls.push_back(entry.group_box);
  controls.insert(controls.end(), entry.controls.begin(), entry.controls.end());
  for (const ControlEntry& c : controls) {
    const std::string name(c.name);
    QAccessibleInterface* control = Accessible(f.Control<QWidget>(name.c_str()));
    QVERIFY2(control != nullptr, name.c_str());
    QCOMPARE(control->text(QAccessible::Name),
             QString::fromUtf8(orbent::ui::AccessibleName(c.name)));
    QVERIFY2(control->role() == RoleOf(c.kind), name.c_str());
  }

  // As a screen reader walks the page: each name once, but the label
  // "롬파일", which names the path field.
  QStringList names;
  CollectShownNames(Accessible(f.form.get()), names);
  const QString label_text = QStringLiteral("롬파일");
  QCOMPARE(static_cast<int>(names.count(label_text)), page == 2 ? 2 : 0);
  names.removeAll(label_text);
  const QSet<QString> distinct(names.begin(), names.end());
  QCOMPARE(distinct.size(), names.size());
  if (page == 2) {
    QAccessibleInterface* edit = Accessible(f.Control<QLineEdit>("Edit1"));
    // Labelled by "롬파일" (and, as every control in it, by its group box).
    QList<QObject*> labels;
    for (const auto& [label, relation] : edit->relations(QAccessible::Label))
      labels.append(label->object());
    QVERIFY(labels.contains(f.Control<QLabel>("Label1")));
  }
}

void AccessibilityTest::LockedButtonsAreUnavailable() {
  FormFixture f;
  QVERIFY(f.Show());
  for (const char* button : {"Button1", "Button2"}) {
    QVERIFY2(Accessible(f.Control<QPushButton>(button))->state().disabled, button);
  }
  f.ScrollTermsToEnd();
  for (const char* button : {"Button1", "Button2"}) {
    QVERIFY2(!Accessible(f.Control<QPushButton>(button))->state().disabled, button);
  }
  f.GoToPatchPage();
  QAccessibleInterface* patch = Accessible(f.Control<QPushButton>("Button5"));
  QVERIFY(patch->state().disabled);
  QTemporaryDir temp;
  f.services.file_answers.push_back(temp.filePath(QStringLiteral("rom.gba")));
  QTest::mouseClick(f.Control<QPushButton>("Button4"), Qt::LeftButton);
  QVERIFY(!patch->state().disabled);
}

void AccessibilityTest::HomepageCornerIsLinkThatScreenReaderPresses() {
  FormFixture f;
  QVERIFY(f.Show());
  auto* frame = f.Control<QFrame>("Shape1");
  QVERIFY(!frame->isVisible());  // no pointer over the corner
  QAccessibleInterface* link = Accessible(frame);
  QCOMPARE(link->role(), QAccessible::Link);
  QCOMPARE(link->text(QAccessible::Name), QStringLiteral("가온마당 홈페이지"));
  QVERIFY(!link->state().invisible);
  QVERIFY(link->state().linked);
  QCOMPARE(link->rect().size(), QSize(160, 32));
  QAccessibleActionInterface* actions = link->actionInterface();
  QVERIFY(actions != nullptr);
  const QString press = QAccessibleActionInterface::pressAction();
  QVERIFY(actions->actionNames().contains(press));
  QCOMPARE(actions->keyBindingsForAction(press), QStringList{QStringLiteral("F1")});

  actions->doAction(press);
  QTRY_COMPARE(f.services.opened_urls, QList<QUrl>{Homepage()});
  QTest::qWait(0);
  QCOMPARE(f.services.opened_urls.size(), 1);
  QVERIFY(f.services.messages.isEmpty());
}

void AccessibilityTest::HomepageKeyOpensHomepageOnEveryPage_data() {
  QTest::addColumn<int>("page");
  QTest::newRow("terms") << 0;
  QTest::newRow("notice") << 1;
  QTest::newRow("patch") << 2;
}

void AccessibilityTest::HomepageKeyOpensHomepageOnEveryPage() {
  QFETCH(int, page);
  FormFixture f;
  QVERIFY(f.Show());
  f.GoToPage(page);
  QWidget* focused = QApplication::focusWidget();
  QVERIFY(focused != nullptr);
  QTest::keyClick(focused, Qt::Key_F1);
  QCOMPARE(f.services.opened_urls, QList<QUrl>{Homepage()});
  // The key moved nothing: the focus and the page stay.
  QCOMPARE(QApplication::focusWidget(), focused);
  QCOMPARE(f.ActivePage(), QString::fromUtf8(orbent::ui::Pages()[page].caption));
}

QTEST_MAIN(AccessibilityTest)
#include "qt_accessibility_test.moc"
