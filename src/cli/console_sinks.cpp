#include "console_sinks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace orbent::cli {
namespace {

constexpr int kBarWidth = 40;

}  // namespace

ConsoleProgress::ConsoleProgress(std::FILE* stream, bool enabled)
    : stream_(stream), enabled_(enabled) {}

void ConsoleProgress::SetMax(int32_t max) {
  max_ = max;
  last_percent_ = -1;
}

void ConsoleProgress::SetPosition(int32_t position) {
  if (!enabled_ || max_ <= 0) return;
  int percent =
      static_cast<int>(std::clamp<int64_t>(int64_t{position} * 100 / max_, 0, 100));
  if (percent == last_percent_) return;  // Redraw only when the figure moves.
  last_percent_ = percent;
  int filled = percent * kBarWidth / 100;
  std::string bar = "\r[" + std::string(filled, '#') +
                    std::string(kBarWidth - filled, ' ') + "] " +
                    std::to_string(percent) + "%";
  std::fputs(bar.c_str(), stream_);
  std::fflush(stream_);
  drawn_ = true;
}

void ConsoleProgress::EndLine() {
  if (!drawn_) return;
  std::fputc('\n', stream_);
  std::fflush(stream_);
  drawn_ = false;
}

ConsoleMessages::ConsoleMessages(std::FILE* stream, ConsoleProgress& progress)
    : stream_(stream), progress_(progress) {}

void ConsoleMessages::ShowMessage(const std::string& text) {
  progress_.EndLine();
  errno = 0;
  bool ok = std::fputs(text.c_str(), stream_) >= 0;
  if (ok && (text.empty() || text.back() != '\n')) ok = std::fputc('\n', stream_) != EOF;
  if (ok) ok = std::fflush(stream_) == 0;
  if (!ok && errno != EPIPE && write_error_.empty()) {
    write_error_ = errno != 0 ? std::strerror(errno) : "write error";
  }
  std::clearerr(stream_);
}

}  // namespace orbent::cli
