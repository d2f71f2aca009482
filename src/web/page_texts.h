#pragma once

#include <string_view>

namespace orbent::web {

// The page's own texts (UTF-8), for what a page does that a window does not:
// the patched ROM is a download, and a page cannot close itself.

// After the success message's lines: where the download went.
inline constexpr std::string_view kDownloadedNote =
    "패치된 롬파일을 브라우저가 내려받았습니다. 보통 '다운로드' 폴더에 저장되며, "
    "브라우저의 다운로드 목록에서도 찾을 수 있습니다.";

// The link that offers the patched ROM again, once it is made.
inline constexpr std::string_view kDownloadAgain = "패치된 롬파일 다시 받기";

// What the page shows once the window would have closed: after the patch
// (where the file went, again, for a player who closed the message at once),
// and after Disagree.
inline constexpr std::string_view kPatchedPageNote =
    "패치가 끝났습니다. 패치된 롬파일은 브라우저의 '다운로드' 폴더나 다운로드 목록에 "
    "있습니다. 이 페이지는 닫으셔도 됩니다.";
inline constexpr std::string_view kClosedPageNote = "이 페이지는 닫으셔도 됩니다.";

// The drop zone's hint, beside Browse.
inline constexpr std::string_view kDropHint = "롬파일을 이 창에 끌어다 놓아도 됩니다.";

// Shown by a browser that runs no scripts.
inline constexpr std::string_view kNoScript =
    "이 페이지는 자바스크립트를 켜야 사용할 수 있습니다.";

// The page's description for search engines and shared links.
inline constexpr std::string_view kPageDescription =
    "모라비네 한국어 번역 패치: 롬파일은 이 기기를 떠나지 않습니다.";

}  // namespace orbent::web
