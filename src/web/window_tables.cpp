/*
 * Gathers the C++ layout tables, colours and texts into one JavaScript object. WindowTables walks
 * the window's controls, then the pages, then the optional notice; for each control, Control makes
 * the object to draw and AddNames records its names in two maps shared by the whole walk. The
 * string keys set here are what the page's script reads, so a key and its reader must change
 * together.
 */
#include "window_tables.h"

#include <cstdio>
#include <string>

#include "accessible_names.h"
#include "background_pictures.h"
#include "homepage_url.h"
#include "orbent/build_info.h"
#include "orbent/patch_job.h"
#include "page_texts.h"
#include "window_colors.h"
#include "window_layout.h"
#include "window_texts.h"

namespace orbent::web {
namespace {

using emscripten::val;

// Makes an owned copy, since Embind converts std::string to a JavaScript string and a view is no
// type it knows by itself.
std::string Str(std::string_view text) { return std::string(text); }

// Gives the page a word instead of the enum's number, so reordering the enum does not change what
// the script sees. There is no default case, which lets compilers warn when a new kind is not
// handled.
const char* KindName(ui::ControlKind kind) {
  switch (kind) {
    case ui::ControlKind::kPicture:
      return "picture";
    case ui::ControlKind::kShape:
      return "shape";
    case ui::ControlKind::kNotebook:
      return "notebook";
    case ui::ControlKind::kGroupBox:
      return "groupBox";
    case ui::ControlKind::kButton:
      return "button";
    case ui::ControlKind::kTextPane:
      return "textPane";
    case ui::ControlKind::kLabel:
      return "label";
    case ui::ControlKind::kEdit:
      return "edit";
    case ui::ControlKind::kProgressBar:
      return "progressBar";
  }
  return "";
}

// Bounds are copied as the table has them, with no scaling.
val Control(const ui::ControlEntry& entry) {
  val control = val::object();
  control.set("name", Str(entry.name));
  control.set("kind", KindName(entry.kind));
  control.set("left", entry.bounds.left);
  control.set("top", entry.bounds.top);
  control.set("width", entry.bounds.width);
  control.set("height", entry.bounds.height);
  control.set("text", Str(entry.text));
  control.set("enabled", entry.enabled);
  control.set("tabOrder", entry.tab_order);
  return control;
}

// Writes a colour as CSS takes it: red 255, green 128, blue 0 gives "#ff8000".
std::string Css(const ui::Rgb& rgb) {
  // Room for "#", six digits and the terminating zero.
  char text[8];
  // The masks keep each part to two digits; 0x1ff would otherwise print three and push the last
  // digit out of the buffer.
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb.red & 0xff, rgb.green & 0xff,
                rgb.blue & 0xff);
  return text;
}

// Every control's spoken name, and what each label names.
void AddNames(const ui::ControlEntry& entry, val& names, val& labels) {
  // The map is keyed by control name alone, across the window and all pages, so a repeated name
  // would replace the earlier entry.
  names.set(Str(entry.name), Str(ui::AccessibleName(entry.name)));
  const std::string_view labelled = ui::LabelledControl(entry.name);
  // Controls that label nothing get no entry, so looking one up in the script gives undefined.
  if (!labelled.empty()) labels.set(Str(entry.name), Str(labelled));
}

}  // namespace

val WindowTables() {
  val tables = val::object();
  // A val is a handle to a JavaScript object, so AddNames, taking these by reference, adds to the
  // same two maps on every call.
  val names = val::object();
  val labels = val::object();
  tables.set("applicationTitle", Str(ui::kApplicationTitle));
  tables.set("clientWidth", ui::kClientWidth);
  tables.set("clientHeight", ui::kClientHeight);

  val window_controls = val::array();
  for (const ui::ControlEntry& entry : ui::WindowControls()) {
    window_controls.call<void>("push", Control(entry));
    AddNames(entry, names, labels);
  }
  tables.set("windowControls", window_controls);

  val pages = val::array();
  for (const ui::PageEntry& entry : ui::Pages()) {
    val page = val::object();
    page.set("caption", Str(entry.caption));
    // The group box stands apart from the page's list of controls, yet its names go into the same
    // maps as theirs.
    page.set("groupBox", Control(entry.group_box));
    AddNames(entry.group_box, names, labels);
    val controls = val::array();
    for (const ui::ControlEntry& control : entry.controls) {
      controls.call<void>("push", Control(control));
      AddNames(control, names, labels);
    }
    page.set("controls", controls);
    pages.call<void>("push", page);
  }
  tables.set("pages", pages);

  if (EmbeddedPatchIsStandIn()) {
    tables.set("standInNotice", Control(ui::StandInNotice()));
    AddNames(ui::StandInNotice(), names, labels);
  } else {
    // The key is set either way, so the script can test it for null.
    tables.set("standInNotice", val::null());
  }
  tables.set("accessibleNames", names);
  tables.set("labelFor", labels);

  val colors = val::object();
  colors.set("progressTrack", Css(ui::kProgressTrackColor));
  colors.set("progressFill", Css(ui::kProgressFillColor));
  colors.set("panel", Css(ui::kPanelColor));
  colors.set("standInNotice", Css(ui::kStandInNoticeColor));
  colors.set("standInNoticeText", Css(ui::kStandInNoticeTextColor));
  colors.set("hotspotFrame", Css(ui::kHotspotFrameColor));
  tables.set("colors", colors);

  val font = val::object();
  font.set("family", Str(ui::kWindowFontFamily));
  font.set("pixelSize", ui::kWindowFontPixelSize);
  tables.set("font", font);

  val backgrounds = val::array();
  for (const ui::BackgroundPicture& picture : ui::BackgroundPictures()) {
    val background = val::object();
    background.set("scalePercent", picture.scale_percent);
    // Only the file's name is passed, not the picture itself.
    background.set("file", Str(picture.file));
    backgrounds.call<void>("push", background);
  }
  tables.set("backgrounds", backgrounds);
  tables.set("homepageUrl", std::string(ui::HomepageUrl));

  val texts = val::object();
  texts.set("openDialogTitle", Str(ui::kOpenDialogTitle));
  texts.set("romFilterText", Str(ui::kRomFilterText));
  texts.set("romFilterPattern", Str(ui::kRomFilterPattern));
  texts.set("messageBoxButton", Str(ui::kMessageBoxButton));
  texts.set("yesButton", Str(ui::kYesButton));
  texts.set("noButton", Str(ui::kNoButton));
  texts.set("pressActionName", Str(ui::kPressActionName));
  texts.set("openLinkActionName", Str(ui::kOpenLinkActionName));
  texts.set("homepageKeyName", Str(ui::kHomepageKeyName));
  // This constant is wide, so it goes through std::wstring instead of Str, as in
  // JsWindowView::ShowUnknownError.
  texts.set("unknownError", std::wstring(ui::kUnknownFailureBoxText));
  // The same constant RunPagePatchJob saves under, so the name shown and the name of the download
  // agree.
  texts.set("outputFileName", Str(PatchedRomFileName));
  texts.set("downloadAgain", Str(kDownloadAgain));
  texts.set("patchedPageNote", Str(kPatchedPageNote));
  texts.set("closedPageNote", Str(kClosedPageNote));
  texts.set("dropHint", Str(kDropHint));
  texts.set("noScript", Str(kNoScript));
  texts.set("pageDescription", Str(kPageDescription));
  tables.set("texts", texts);
  return tables;
}

}  // namespace orbent::web
