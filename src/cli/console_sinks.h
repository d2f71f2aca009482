#pragma once

#include <cstdio>
#include <string>

#include "sinks.h"

namespace orbent::cli {

// Draws progress as a one-line bar on a terminal; stays silent when the
// stream is not one, so pipes and logs get only the messages.
class ConsoleProgress : public ProgressSink {
 public:
  ConsoleProgress(std::FILE* stream, bool enabled);
  void SetMax(int32_t max) override;
  void SetPosition(int32_t position) override;
  // Ends the bar's line, if one was drawn, so the next text starts clean.
  void EndLine();

 private:
  std::FILE* stream_;
  bool enabled_;
  int32_t max_ = 100;
  int last_percent_ = -1;
  bool drawn_ = false;
};

// Prints every message as lines on a stream (UTF-8). A failed write does not
// stop the job, which may already have written its output; it is kept for
// the caller to report. A reader that went away (EPIPE) is no failure.
class ConsoleMessages : public MessageSink {
 public:
  ConsoleMessages(std::FILE* stream, ConsoleProgress& progress);
  void ShowMessage(const std::string& text) override;
  // The system's reason for the first failed write, or "".
  const std::string& write_error() const { return write_error_; }

 private:
  std::FILE* stream_;
  ConsoleProgress& progress_;
  std::string write_error_;
};

}  // namespace orbent::cli
