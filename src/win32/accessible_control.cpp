#include "accessible_control.h"

#include <commctrl.h>

#include <new>
#include <utility>

// The interface is named by __uuidof(IAccessible) throughout, never
// IID_IAccessible: MinGW's liboleacc gives that name to the DLL's import
// thunk, whose bytes are no GUID.

namespace orbent::win32 {

namespace {

bool IsSelf(const VARIANT& id) { return id.vt == VT_I4 && id.lVal == CHILDID_SELF; }

HRESULT ReturnText(const std::wstring& text, BSTR* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The control's own object with what the description says in place of its
// name, role, state and default action; everything else (place, parent,
// children, focus, value) is the inner object's. Other child ids than
// CHILDID_SELF go to the inner object as they are. A window object (the
// frame around a control's client object) takes only the name, unless the
// control is always shown: then it is the link, too.
class AccessibleControl final : public IAccessible {
 public:
  AccessibleControl(IAccessible* inner, HWND control, AccessibleDescription description,
                    bool whole)
      : inner_(inner),
        control_(control),
        description_(std::move(description)),
        whole_(whole) {}
  AccessibleControl(const AccessibleControl&) = delete;
  AccessibleControl& operator=(const AccessibleControl&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    // The enumeration of a container's children and its window are the
    // inner object's to give; nothing else is (COM's marshalling must see
    // this object's own answers).
    if (iid == IID_IEnumVARIANT || iid == IID_IOleWindow)
      return inner_->QueryInterface(iid, out);
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return inner_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale,
                                        ITypeInfo** info) override {
    return inner_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count,
                                          LCID locale, DISPID* ids) override {
    return inner_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argument_error) override {
    return inner_->Invoke(id, iid, locale, flags, params, result, exception,
                          argument_error);
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return inner_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    return inner_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT id, IDispatch** child) override {
    return inner_->get_accChild(id, child);
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT id, BSTR* name) override {
    if (!IsSelf(id)) return inner_->get_accName(id, name);
    return ReturnText(description_.name, name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT id, BSTR* value) override {
    return inner_->get_accValue(id, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT id, BSTR* text) override {
    return inner_->get_accDescription(id, text);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT id, VARIANT* role) override {
    if (!IsSelf(id)) return inner_->get_accRole(id, role);
    if (!whole_) {
      // A window object is a window, where the system leaves it unsaid
      // (Wine's).
      const HRESULT result = inner_->get_accRole(id, role);
      if (SUCCEEDED(result) || role == nullptr) return result;
      VariantInit(role);
      role->vt = VT_I4;
      role->lVal = ROLE_SYSTEM_WINDOW;
      return S_OK;
    }
    if (role == nullptr) return E_INVALIDARG;
    VariantInit(role);
    role->vt = VT_I4;
    role->lVal = description_.role;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT id, VARIANT* state) override {
    const HRESULT result = inner_->get_accState(id, state);
    if (!IsSelf(id) || !whole_ || state == nullptr) return result;
    // Where the system says nothing (Wine's window objects), the window
    // itself does.
    LONG flags = SUCCEEDED(result) && state->vt == VT_I4 ? state->lVal : 0;
    // Asked of the window itself, so that a disabled control is unavailable
    // whatever the inner object reports.
    if (IsWindow(control_) && !IsWindowEnabled(control_)) {
      flags = (flags | STATE_SYSTEM_UNAVAILABLE) & ~STATE_SYSTEM_FOCUSABLE;
    }
    if (description_.always_shown)
      flags &= ~(STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN);
    if (description_.role == ROLE_SYSTEM_LINK) flags |= STATE_SYSTEM_LINKED;
    if (description_.read_only) flags |= STATE_SYSTEM_READONLY;
    VariantInit(state);
    state->vt = VT_I4;
    state->lVal = flags;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT id, BSTR* help) override {
    return inner_->get_accHelp(id, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT id,
                                             LONG* topic) override {
    return inner_->get_accHelpTopic(file, id, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT id, BSTR* shortcut) override {
    if (!IsSelf(id) || !whole_ || description_.shortcut.empty())
      return inner_->get_accKeyboardShortcut(id, shortcut);
    return ReturnText(description_.shortcut, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    return inner_->get_accFocus(focus);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    return inner_->get_accSelection(selection);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT id, BSTR* action) override {
    if (!IsSelf(id) || !whole_ ||
        description_.action == AccessibleDescription::Action::kNone)
      return inner_->get_accDefaultAction(id, action);
    return ReturnText(description_.action_name, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT id) override {
    return inner_->accSelect(flags, id);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT id) override {
    if (IsSelf(id) && whole_ && description_.always_shown && left && top && width &&
        height) {
      // A hidden window has no place to the system; the corner has one.
      RECT r;
      if (!GetWindowRect(control_, &r)) return E_FAIL;
      *left = r.left;
      *top = r.top;
      *width = r.right - r.left;
      *height = r.bottom - r.top;
      return S_OK;
    }
    return inner_->accLocation(left, top, width, height, id);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start,
                                        VARIANT* end) override {
    return inner_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* id) override {
    return inner_->accHitTest(x, y, id);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT id) override {
    if (!IsSelf(id) || !whole_ ||
        description_.action == AccessibleDescription::Action::kNone)
      return inner_->accDoDefaultAction(id);
    if (!IsWindow(control_) || !IsWindowEnabled(control_)) return E_FAIL;
    // Posted: a screen reader waits for this call, and the action may show
    // a message box.
    const bool posted =
        description_.action == AccessibleDescription::Action::kClick
            ? PostMessageW(control_, BM_CLICK, 0, 0) != FALSE
            : PostMessageW(description_.target, description_.message, 0, 0) != FALSE;
    return posted ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT id, BSTR name) override {
    return inner_->put_accName(id, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT id, BSTR value) override {
    return inner_->put_accValue(id, value);
  }

 private:
  ~AccessibleControl() { inner_->Release(); }

  LONG references_ = 1;
  IAccessible* inner_;  // owned: one reference
  HWND control_;
  AccessibleDescription description_;
  bool whole_;
};

// The control's own object `object_id` (OBJID_CLIENT or OBJID_WINDOW): the
// one its window procedure gives, or the system's.
IAccessible* OwnObject(HWND control, WPARAM wparam, LPARAM object_id) {
  IAccessible* own = nullptr;
  const LRESULT given = DefSubclassProc(control, WM_GETOBJECT, wparam, object_id);
  if (given > 0 && SUCCEEDED(ObjectFromLresult(given, __uuidof(IAccessible), wparam,
                                               reinterpret_cast<void**>(&own)))) {
    return own;
  }
  own = nullptr;
  if (FAILED(CreateStdAccessibleObject(control, static_cast<LONG>(object_id),
                                       __uuidof(IAccessible),
                                       reinterpret_cast<void**>(&own)))) {
    return nullptr;
  }
  return own;
}

LRESULT CALLBACK AccessibleProc(HWND control, UINT message, WPARAM wparam, LPARAM lparam,
                                UINT_PTR, DWORD_PTR data) noexcept {
  auto* description = reinterpret_cast<AccessibleDescription*>(data);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(control, AccessibleProc, 0);
    delete description;
    return DefSubclassProc(control, message, wparam, lparam);
  }
  if (message == WM_GETOBJECT) {
    const auto object_id = static_cast<LONG>(lparam);
    if (object_id == OBJID_CLIENT || object_id == OBJID_WINDOW) {
      IAccessible* own = OwnObject(control, wparam, lparam);
      if (own == nullptr) return 0;
      AccessibleControl* answer = nullptr;
      try {
        answer =
            new AccessibleControl(own, control, *description,
                                  object_id == OBJID_CLIENT || description->always_shown);
      } catch (const std::bad_alloc&) {
        own->Release();
        return 0;  // the system's object, unchanged
      }
      const LRESULT result = LresultFromObject(__uuidof(IAccessible), wparam, answer);
      answer->Release();
      return result;
    }
  }
  return DefSubclassProc(control, message, wparam, lparam);
}

}  // namespace

bool MakeAccessible(HWND control, const AccessibleDescription& description) {
  auto* copy = new AccessibleDescription(description);
  if (!SetWindowSubclass(control, AccessibleProc, 0, reinterpret_cast<DWORD_PTR>(copy))) {
    delete copy;
    return false;
  }
  return true;
}

}  // namespace orbent::win32
