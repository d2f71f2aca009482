#pragma once

#include <cstdint>
#include <string>

#include "orbent/sinks.h"

class QProgressBar;
class QWidget;

namespace orbent::gui {

class GuiServices;

// A progress bar as the engine's ProgressSink. QProgressBar holds int
// values, so positions beyond 65,535 fit; it repaints itself on each visible
// change, which keeps it moving while the job holds the UI thread.
class ProgressBarSink final : public orbent::ProgressSink {
 public:
  explicit ProgressBarSink(QProgressBar& bar) : bar_(bar) {}
  void SetMax(int32_t max) override;
  void SetPosition(int32_t position) override;

 private:
  QProgressBar& bar_;
};

// The message box as the engine's MessageSink; the engine's texts are UTF-8.
class MessageBoxSink final : public orbent::MessageSink {
 public:
  MessageBoxSink(GuiServices& services, QWidget* parent)
      : services_(services), parent_(parent) {}
  void ShowMessage(const std::string& text) override;

 private:
  GuiServices& services_;
  QWidget* parent_;
};

}  // namespace orbent::gui
