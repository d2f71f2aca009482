#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace orbent {

// Receives the texts the engine shows to the user (UTF-8). ShowMessage returns
// once the user has dismissed the text; the window shows a modal box, the
// command line prints a line.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  // Tells the user what was found (`finding`: a ROM that is not the dump
  // the translation was made from) and asks whether to patch it all the
  // same; true to go on. Returns once answered. A sink that cannot ask
  // answers no: nothing is patched that nobody agreed to.
  virtual bool AskToPatchAnyway(const std::string& finding) {
    (void)finding;
    return false;
  }
};

// Receives progress as a position between 0 and a maximum. The minimum is
// always 0; values may exceed 65,535. A job that made its image reports the
// maximum itself before it says so, whatever the patch.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void SetMax(int32_t max) = 0;
  virtual void SetPosition(int32_t position) = 0;
};

// The whole percent that `position` is of `max`, from 0 to 100; 0 while the
// maximum is not positive.
inline int ProgressPercent(int32_t position, int32_t max) {
  if (max <= 0) return 0;
  return static_cast<int>(std::clamp<int64_t>(int64_t{position} * 100 / max, 0, 100));
}

// A progress sink for callers that show no progress.
class NullProgressSink : public ProgressSink {
 public:
  void SetMax(int32_t) override {}
  void SetPosition(int32_t) override {}
};

}  // namespace orbent
