#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "orbent/sinks.h"

namespace orbent::cli {

// Writes the program's texts. A failed write does not stop anything (the
// job's output may already be in place); the first failure is kept for the
// caller to report. A reader that went away (EPIPE) is no failure.
class ConsoleWriter {
 public:
  // Writes `text` and a line break if it has none.
  void WriteLine(std::FILE* stream, const std::string& text);
  // The system's reason for the first failed write, or "".
  const std::string& error() const { return error_; }

 private:
  std::string error_;
};

// Draws progress as a one-line bar on a terminal; stays silent when the
// stream is not one, so pipes and logs get only the messages.
class ConsoleProgress : public ProgressSink {
 public:
  ConsoleProgress(std::FILE* stream, bool enabled, ConsoleWriter& writer);
  void SetMax(int32_t max) override;
  void SetPosition(int32_t position) override;
  // Draws the bar full: the job has done all its work.
  void Complete();
  // Ends the bar's line, if one was drawn, so the next text starts clean.
  void EndLine();

 private:
  void Draw(int percent);

  std::FILE* stream_;
  bool enabled_;
  ConsoleWriter& writer_;
  int32_t max_ = 100;
  int last_percent_ = -1;
  bool drawn_ = false;
};

// Keeps the job's messages: the command line decides where they go once it
// knows the outcome (stdout for a patched ROM, stderr for a refusal).
class CollectedMessages : public MessageSink {
 public:
  void ShowMessage(const std::string& text) override { texts.push_back(text); }
  // A terminal cannot be asked in the middle of a job that may run from a
  // script: the answer is given beforehand (--force), and the finding kept
  // for the log whichever it is.
  bool AskToPatchAnyway(const std::string& finding) override {
    findings.push_back(finding);
    return patch_anyway;
  }
  std::vector<std::string> texts;
  std::vector<std::string> findings;
  bool patch_anyway = false;
};

}  // namespace orbent::cli
