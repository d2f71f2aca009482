#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "orbent/sinks.h"

namespace orbent::win32 {

class WinGuiServices;

// A common-controls progress bar as the engine's ProgressSink. Its 32-bit
// range holds positions beyond 65,535. The job holds the UI thread, so each
// change is painted at once.
class ProgressBarSink final : public orbent::ProgressSink {
 public:
  explicit ProgressBarSink(HWND bar) : bar_(bar) {}
  void SetMax(int32_t max) override;
  void SetPosition(int32_t position) override;

 private:
  HWND bar_;
};

// The message box as the engine's MessageSink; the engine's texts are UTF-8.
class MessageBoxSink final : public orbent::MessageSink {
 public:
  MessageBoxSink(WinGuiServices& services, HWND owner)
      : services_(services), owner_(owner) {}
  void ShowMessage(const std::string& text) override;

 private:
  WinGuiServices& services_;
  HWND owner_;
};

}  // namespace orbent::win32
