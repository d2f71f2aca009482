/*
 * Carries the page's events into the shared window controller, translating JavaScript values to
 * C++ and back. The handlers defined here run inside controller_.Run, so a failure reaches the
 * controller's error handling instead of the script; DroppedRom only answers a question and calls
 * the controller directly. Patching is passed to the controller as a callback that reads and saves
 * through files_.
 */
#include "page_controller.h"

#include <stdexcept>

#include "window_layout.h"

namespace orbent::web {

using emscripten::val;

namespace {

// Keeps the order of the page's array. The path of a "noFile" item is not read, so the page may
// leave it out.
std::vector<ui::DroppedItem> DroppedItems(const val& items) {
  std::vector<ui::DroppedItem> dropped;
  const size_t count = items["length"].as<size_t>();
  for (size_t i = 0; i < count; ++i) {
    const val item = items[i];
    const std::string kind = item["kind"].as<std::string>();
    ui::DroppedItem entry;
    if (kind == "file") {
      entry.kind = ui::DroppedItem::Kind::kFile;
    } else if (kind == "folder") {
      entry.kind = ui::DroppedItem::Kind::kFolder;
    } else if (kind == "noFile") {
      entry.kind = ui::DroppedItem::Kind::kNoFile;
    } else {
      // Without this an unknown kind would pass for kFile, the default of DroppedItem. One such
      // item rejects the whole list.
      throw std::invalid_argument("a dropped item of no known kind: " + kind);
    }
    // The browser hands over names it has as text: every one is exact.
    if (entry.kind != ui::DroppedItem::Kind::kNoFile)
      entry.rom.path = item["path"].as<std::string>();
    dropped.push_back(std::move(entry));
  }
  return dropped;
}

}  // namespace

// The members are built in the order the class declares them, so view_ exists before controller_
// receives it. The callback holds `this`, so the object must stay where it was built.
PageController::PageController(val page)
    : view_(page),
      files_(page),
      controller_(view_, [this](const std::string& rom_name, ProgressSink& progress,
                                MessageSink& messages) {
        return RunPagePatchJob(files_, rom_name, progress, messages);
      }) {}

void PageController::FormCreate() {
  controller_.Run([&] { controller_.FormCreate(); });
}

void PageController::TermsPaneChanged(bool scrolls, bool last_line_shown) {
  controller_.Run([&] {
    controller_.TermsPaneChanged(
        {.scrolls = scrolls, .last_line_shown = last_line_shown});
  });
}

void PageController::Button1Click() {
  controller_.Run([&] { controller_.Button1Click(); });
}
void PageController::Button2Click() {
  controller_.Run([&] { controller_.Button2Click(); });
}
void PageController::Button3Click() {
  controller_.Run([&] { controller_.Button3Click(); });
}
void PageController::Button4Click() {
  controller_.Run([&] { controller_.Button4Click(); });
}
void PageController::Button5Click() {
  controller_.Run([&] { controller_.Button5Click(); });
}

val PageController::DroppedRom(val items) const {
  // Outside Run: an exception from DroppedItems leaves through the binding to the script.
  const std::optional<ui::RomFile> rom = controller_.DroppedRom(DroppedItems(items));
  if (!rom) return val::null();
  val found = val::object();
  found.set("path", rom->path);
  found.set("exact", rom->exact);
  return found;
}

void PageController::DropRom(val items) {
  // The conversion sits inside the lambda so that a malformed item is handled like any other
  // failure of the handler.
  controller_.Run([&] { controller_.DropRom(DroppedItems(items)); });
}

void PageController::Image1MouseMove(int x, int y) {
  controller_.Run(
      [&] { controller_.Image1MouseMove(ui::FindControl("Shape1").bounds, x, y); });
}

void PageController::Shape1MouseDown() {
  controller_.Run([&] { controller_.Shape1MouseDown(); });
}

}  // namespace orbent::web
