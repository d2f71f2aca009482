#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace orbent::ui {

// The page captions, in the order of the pages.
inline constexpr std::string_view kTermsPage = "이용약관";
inline constexpr std::string_view kNoticePage = "주의사항";
inline constexpr std::string_view kPatchPage = "패치";

// The index of the first of `captions` equal to `caption`, letter case
// ignored, or nullopt when none is. Only ASCII letters have case among the
// program's captions (Hangul has none), so only they are folded.
std::optional<std::size_t> FindPage(std::span<const std::string_view> captions,
                                    std::string_view caption);

// Whether a file dropped on the window while the page captioned
// `page_caption` shows is taken as the chosen ROM. Only the patch page takes
// one: a drop earlier must not skip the terms or the notice.
bool PageTakesDroppedFile(std::string_view page_caption);

}  // namespace orbent::ui
