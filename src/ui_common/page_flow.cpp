#include "page_flow.h"

#include <algorithm>

namespace orbent::ui {

namespace {

char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // std::equal rather than its ranges form, which the web page's C++
  // library lacks.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

}  // namespace

std::optional<std::size_t> FindPage(std::span<const std::string_view> captions,
                                    std::string_view caption) {
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (EqualIgnoringCase(captions[i], caption)) return i;
  }
  return std::nullopt;
}

bool PageTakesDroppedFile(std::string_view page_caption) {
  return page_caption == kPatchPage;
}

}  // namespace orbent::ui
