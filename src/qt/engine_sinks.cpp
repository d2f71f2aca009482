/*
 * Passes the engine's progress to the bar and its messages to GuiServices, each call running
 * directly on the caller's thread.
 */
#include "engine_sinks.h"

#include <QProgressBar>
#include <QString>

#include "gui_services.h"

namespace orbent::gui {

void ProgressBarSink::SetMax(int32_t max) { bar_.setMaximum(max); }

void ProgressBarSink::SetPosition(int32_t position) { bar_.setValue(position); }

void MessageBoxSink::ShowMessage(const std::string& text) {
  services_.ShowMessage(parent_, QString::fromStdString(text));
}

}  // namespace orbent::gui
