#pragma once

#include <string_view>

namespace orbent::ui {

// The texts of the three panes (UTF-8), lines separated by "\n". Some lines
// end in a space on purpose; keep them when editing.

// RichEdit1, the terms of use: 14 lines, more than the pane shows at once, so
// the reader must scroll to their end before agreeing.
inline constexpr std::string_view kTermsText =
    "모라비네는\n"
    "비영리적인 목적으로 가온마당에서\n"
    "한글화하였음을 알려드립니다.\n"
    "\n"
    "이 자료는 반드시 원본 카트리지를\n"
    "소유하신 분에 한하여 이용하실 수 있는\n"
    "권한이 있습니다.\n"
    "\n"
    "또한 이 한글화 패치를 상업적인 목적에\n"
    "이용하는 것을 금지하고 있습니다.\n"
    "\n"
    "그와 관련하여 발생할 수 있는 법적인\n"
    "문제에 대해서 가온마당은 결코 책임지지\n"
    "않으니 이점 유의해주십시오.";

// RichEdit2, the notice: 16 lines; the ninth and tenth end with a space.
inline constexpr std::string_view kNoticeText =
    "여러가지 게임들의 한글화가 추진중에\n"
    "있으니 한글화 작업에 한번 참여해보고\n"
    "싶으신 분은 연락주시기 바랍니다.\n"
    "\n"
    "자격요건\n"
    "[일본어 번역, 대사 수정, 그래픽 수정]\n"
    "\n"
    "모집분야는 전 분야로 일본어 번역, 대사 수\n"
    "정, 그래픽 수정으로 이 중 어느 한가지라도 \n"
    "자신이 있다고 생각하시는 분이시면 누구나 \n"
    "가능합니다.\n"
    "\n"
    "한글화에 참여하실 분은 홈페이지의\n"
    "게시판에 글 남겨주세요.\n"
    "\n"
    "그럼 많은 참여 부탁 드리겠습니다.";

// RichEdit3, the release notes: 9 lines.
inline constexpr std::string_view kReleaseText =
    "모라비네의\n"
    "첫번째 한글화 패치 배포판입니다.\n"
    "\n"
    "거의 모든 대사가 한글화 되었으며,\n"
    "게임을 진행하다가\n"
    "버그/오타/어색한 문장/한글화가 안된\n"
    "부분이 발견될 시에는 가온마당의\n"
    "버그 신고실에 스크린샷을 첨부하여\n"
    "제보해 주시기 바랍니다.";

}  // namespace orbent::ui
