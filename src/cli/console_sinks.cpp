/*
 * Writes whole lines and a progress bar redrawn in place. Line writes keep their first failure
 * other than EPIPE, while bar redraws ignore theirs. Once a bar is drawn, EndLine must run before
 * other text, or that text lands on the bar's line.
 */
#include "console_sinks.h"

#include <cerrno>
#include <cstring>

#include "console.h"

namespace orbent::cli {
namespace {

constexpr int kBarWidth = 40;

}  // namespace

void ConsoleWriter::WriteLine(std::FILE* stream, const std::string& text) {
  // Printed lines end with LF alone on every system, so the output is the
  // same everywhere.
  std::string lines = text;
  if (lines.empty() || lines.back() != '\n') lines += '\n';
  // WriteText can fail without setting errno, and a stale EPIPE would then hide the failure.
  errno = 0;
  bool ok = WriteText(stream, lines);
  if (!ok && errno != EPIPE && error_.empty()) {
    error_ = errno != 0 ? std::strerror(errno) : "write error";
  }
  std::clearerr(stream);
}

ConsoleProgress::ConsoleProgress(std::FILE* stream, bool enabled, ConsoleWriter& writer)
    : stream_(stream), enabled_(enabled), writer_(writer) {}

void ConsoleProgress::SetMax(int32_t max) {
  max_ = max;
  // No percentage equals -1, so even 0% gets drawn.
  last_percent_ = -1;
}

void ConsoleProgress::SetPosition(int32_t position) {
  if (max_ <= 0) return;
  Draw(ProgressPercent(position, max_));
}

void ConsoleProgress::Complete() { Draw(100); }

void ConsoleProgress::Draw(int percent) {
  if (!enabled_ || percent == last_percent_) return;  // redraw only when it moves
  last_percent_ = percent;
  // Rounds down: 37% fills 14 of 40 cells.
  int filled = percent * kBarWidth / 100;
  std::string bar = "\r[" + std::string(filled, '#') +
                    std::string(kBarWidth - filled, ' ') + "] " +
                    std::to_string(percent) + "%";
  WriteText(stream_, bar);
  drawn_ = true;
}

void ConsoleProgress::EndLine() {
  if (!drawn_) return;
  writer_.WriteLine(stream_, "");
  drawn_ = false;
}

}  // namespace orbent::cli
