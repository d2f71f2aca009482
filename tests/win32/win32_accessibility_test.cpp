// What MSAA tells a screen reader: the window is named by its title, every
// control of every page by the tables with the role of its kind, no two that
// show together share a name (but the label and its field), locked buttons
// are unavailable and cannot be pressed, and the homepage corner is a link
// whose default action, like the key F1 on any page, opens the homepage.

#include <gtest/gtest.h>
#include <oleacc.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "accessible_names.h"
#include "form_fixture.h"
#include "homepage_url.h"
#include "window_layout.h"

namespace {

using orbent::ui::ControlKind;

struct Release {
  void operator()(IUnknown* object) const { object->Release(); }
};
using AccessiblePtr = std::unique_ptr<IAccessible, Release>;

VARIANT Self() {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

AccessiblePtr ObjectOf(HWND window, LONG object_id = OBJID_CLIENT) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(object_id),
                                        __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&object)))) {
    return nullptr;
  }
  return AccessiblePtr(object);
}

std::wstring Taken(BSTR text) {
  std::wstring taken = text != nullptr ? std::wstring(text, SysStringLen(text)) : L"";
  SysFreeString(text);
  return taken;
}

std::wstring Name(IAccessible* object) {
  BSTR name = nullptr;
  object->get_accName(Self(), &name);
  return Taken(name);
}

LONG Role(IAccessible* object) {
  VARIANT role;
  VariantInit(&role);
  object->get_accRole(Self(), &role);
  return role.vt == VT_I4 ? role.lVal : -1;
}

LONG State(IAccessible* object) {
  VARIANT state;
  VariantInit(&state);
  object->get_accState(Self(), &state);
  return state.vt == VT_I4 ? state.lVal : 0;
}

LONG RoleOf(ControlKind kind) {
  constexpr struct {
    ControlKind kind;
    LONG role;
  } kRoles[] = {
      {ControlKind::kPicture, ROLE_SYSTEM_GRAPHIC},
      {ControlKind::kShape, ROLE_SYSTEM_LINK},
      {ControlKind::kNotebook, ROLE_SYSTEM_PANE},
      {ControlKind::kGroupBox, ROLE_SYSTEM_GROUPING},
      {ControlKind::kButton, ROLE_SYSTEM_PUSHBUTTON},
      {ControlKind::kTextPane, ROLE_SYSTEM_TEXT},
      {ControlKind::kLabel, ROLE_SYSTEM_STATICTEXT},
      {ControlKind::kEdit, ROLE_SYSTEM_TEXT},
      {ControlKind::kProgressBar, ROLE_SYSTEM_PROGRESSBAR},
  };
  for (const auto& r : kRoles) {
    if (r.kind == kind) return r.role;
  }
  return -1;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

// The names a screen reader is shown, one per window under the form that it
// does not hear as hidden.
std::vector<std::wstring> ShownNames(HWND form) {
  std::vector<HWND> windows;
  EnumChildWindows(form, CollectWindow, reinterpret_cast<LPARAM>(&windows));
  std::vector<std::wstring> names;
  for (HWND window : windows) {
    const AccessiblePtr object = ObjectOf(window);
    if (object == nullptr) continue;
    // Hidden, or on a page that is.
    if ((State(object.get()) & STATE_SYSTEM_INVISIBLE) != 0) continue;
    if (!IsWindowVisible(GetParent(window))) continue;
    const std::wstring name = Name(object.get());
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

TEST(Win32Accessibility, TheWindowIsNamedByItsTitle) {
  FormFixture f;
  const AccessiblePtr window = ObjectOf(f.form->hwnd(), OBJID_WINDOW);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Role(window.get()), ROLE_SYSTEM_WINDOW);
  EXPECT_EQ(Name(window.get()), L"Orbent Patcher");
}

TEST(Win32Accessibility, EveryControlOfEveryPageIsNamedFromTheTables) {
  for (int page = 0; page < 3; ++page) {
    const orbent::ui::PageEntry& entry = orbent::ui::Pages()[page];
    SCOPED_TRACE(std::string(entry.caption));
    FormFixture f;
    f.GoToPage(page);
    std::vector<orbent::ui::ControlEntry> controls(orbent::ui::WindowControls().begin(),
                                                   orbent::ui::WindowControls().end());
    controls.push_back(entry.group_box);
    controls.insert(controls.end(), entry.controls.begin(), entry.controls.end());
    for (const orbent::ui::ControlEntry& c : controls) {
      SCOPED_TRACE(std::string(c.name));
      for (const LONG object_id : {OBJID_CLIENT, OBJID_WINDOW}) {
        const AccessiblePtr object = ObjectOf(f.Control(c.name), object_id);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(Name(object.get()), W(orbent::ui::AccessibleName(c.name)));
      }
      const AccessiblePtr client = ObjectOf(f.Control(c.name));
      ASSERT_NE(client, nullptr);
      EXPECT_EQ(Role(client.get()), RoleOf(c.kind));
    }

    // As a screen reader finds them: each name once, but "롬파일", the
    // label's and the path field's.
    std::vector<std::wstring> names = ShownNames(f.form->hwnd());
    const auto labelled = std::erase(names, L"롬파일");
    EXPECT_EQ(labelled, page == 2 ? 2u : 0u);
    const std::set<std::wstring> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), names.size());
    // The pages are nameless: every name heard is a control's.
    EXPECT_EQ(names.size() + labelled, controls.size());
  }
}

TEST(Win32Accessibility, LockedButtonsAreUnavailableAndCannotBePressed) {
  FormFixture f;
  for (const char* button : {"Button1", "Button2"}) {
    const AccessiblePtr object = ObjectOf(f.Control(button));
    ASSERT_NE(object, nullptr) << button;
    EXPECT_NE(State(object.get()) & STATE_SYSTEM_UNAVAILABLE, 0) << button;
    EXPECT_TRUE(FAILED(object->accDoDefaultAction(Self()))) << button;
  }
  f.Pump();
  EXPECT_EQ(f.form->ActivePage(), "이용약관");
  f.ScrollTermsToEnd();
  const AccessiblePtr agree = ObjectOf(f.Control("Button1"));
  ASSERT_NE(agree, nullptr);
  EXPECT_EQ(State(agree.get()) & STATE_SYSTEM_UNAVAILABLE, 0);
  // Unlocked, the default action presses it.
  EXPECT_EQ(agree->accDoDefaultAction(Self()), S_OK);
  f.Pump();
  EXPECT_EQ(f.form->ActivePage(), "주의사항");

  f.GoToPage(2);
  const AccessiblePtr patch = ObjectOf(f.Control("Button5"));
  ASSERT_NE(patch, nullptr);
  EXPECT_NE(State(patch.get()) & STATE_SYSTEM_UNAVAILABLE, 0);
  f.services.file_answers.push_back(L"C:\\nowhere\\rom.gba");
  f.Click("Button4");
  EXPECT_EQ(State(patch.get()) & STATE_SYSTEM_UNAVAILABLE, 0);
}

TEST(Win32Accessibility, TheHomepageCornerIsALinkWhoseActionOpensTheHomepage) {
  FormFixture f;
  HWND shape = f.Control("Shape1");
  ASSERT_FALSE(IsWindowVisible(shape));  // no pointer over the corner
  for (const LONG object_id : {OBJID_CLIENT, OBJID_WINDOW}) {
    const AccessiblePtr link = ObjectOf(shape, object_id);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(Role(link.get()), ROLE_SYSTEM_LINK);
    EXPECT_EQ(Name(link.get()), L"가온마당 홈페이지");
    EXPECT_EQ(State(link.get()) & STATE_SYSTEM_INVISIBLE, 0);
    EXPECT_NE(State(link.get()) & STATE_SYSTEM_LINKED, 0);
    BSTR shortcut = nullptr;
    link->get_accKeyboardShortcut(Self(), &shortcut);
    EXPECT_EQ(Taken(shortcut), L"F1");
    LONG left = 0, top = 0, width = 0, height = 0;
    EXPECT_EQ(link->accLocation(&left, &top, &width, &height, Self()), S_OK);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 32);
  }
  const AccessiblePtr link = ObjectOf(shape);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->accDoDefaultAction(Self()), S_OK);
  f.Pump();
  EXPECT_EQ(f.services.opened_urls,
            std::vector<std::wstring>{W(orbent::ui::HomepageUrl)});
  EXPECT_TRUE(f.services.messages.empty());
}

TEST(Win32Accessibility, F1OpensTheHomepageOnEveryPageOnceHoweverLongHeld) {
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    FormFixture f;
    f.GoToPage(page);
    HWND focus = GetFocus();
    ASSERT_TRUE(IsChild(f.form->hwnd(), focus));
    f.PressKey(VK_F1);
    f.HoldKey(VK_F1, 5);
    const std::vector<std::wstring> twice(2, W(orbent::ui::HomepageUrl));
    EXPECT_EQ(f.services.opened_urls, twice);
    // The key moved nothing: the focus and the page stay.
    EXPECT_EQ(GetFocus(), focus);
    EXPECT_EQ(f.form->ActivePage(), orbent::ui::Pages()[page].caption);
  }
}

}  // namespace
