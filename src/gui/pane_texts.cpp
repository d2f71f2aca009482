/*
 * Builds each Korean text from a list of lines joined with a line feed; an empty QString() becomes
 * a blank line, and nothing follows the last entry.
 */
#include "pane_texts.h"

#include <QStringList>

namespace orbent::gui {

// Its 14 entries give 13 line feeds. TForm1's scroll gate measures where the last non-empty line
// lies, so a change of length here changes how far the user must scroll.
QString TermsText() {
  return QStringList{
      QStringLiteral("모라비네는"),
      QStringLiteral("비영리적인 목적으로 가온마당에서"),
      QStringLiteral("한글화하였음을 알려드립니다."),
      QString(),
      QStringLiteral("이 자료는 반드시 원본 카트리지를"),
      QStringLiteral("소유하신 분에 한하여 이용하실 수 있는"),
      QStringLiteral("권한이 있습니다."),
      QString(),
      QStringLiteral("또한 이 한글화 패치를 상업적인 목적에"),
      QStringLiteral("이용하는 것을 금지하고 있습니다."),
      QString(),
      QStringLiteral("그와 관련하여 발생할 수 있는 법적인"),
      QStringLiteral("문제에 대해서 가온마당은 결코 책임지지"),
      QStringLiteral("않으니 이점 유의해주십시오."),
  }
      .join(QLatin1Char('\n'));
}

// The word "수정" is split over two entries, "수" ending one and "정" opening the next, so neither can
// be reworded alone.
QString NoticeText() {
  return QStringList{
      QStringLiteral("여러가지 게임들의 한글화가 추진중에"),
      QStringLiteral("있으니 한글화 작업에 한번 참여해보고"),
      QStringLiteral("싶으신 분은 연락주시기 바랍니다."),
      QString(),
      QStringLiteral("자격요건"),
      QStringLiteral("[일본어 번역, 대사 수정, 그래픽 수정]"),
      QString(),
      QStringLiteral("모집분야는 전 분야로 일본어 번역, 대사 수"),
      // The next two lines end with a space.
      QStringLiteral("정, 그래픽 수정으로 이 중 어느 한가지라도 "),
      QStringLiteral("자신이 있다고 생각하시는 분이시면 누구나 "),
      QStringLiteral("가능합니다."),
      QString(),
      QStringLiteral("한글화에 참여하실 분은 홈페이지의"),
      QStringLiteral("게시판에 글 남겨주세요."),
      QString(),
      QStringLiteral("그럼 많은 참여 부탁 드리겠습니다."),
  }
      .join(QLatin1Char('\n'));
}

// The empty third entry puts two line feeds in a row after the first sentence.
QString ReleaseText() {
  return QStringList{
      QStringLiteral("모라비네의"),
      QStringLiteral("첫번째 한글화 패치 배포판입니다."),
      QString(),
      QStringLiteral("거의 모든 대사가 한글화 되었으며,"),
      QStringLiteral("게임을 진행하다가"),
      QStringLiteral("버그/오타/어색한 문장/한글화가 안된"),
      QStringLiteral("부분이 발견될 시에는 가온마당의"),
      QStringLiteral("버그 신고실에 스크린샷을 첨부하여"),
      QStringLiteral("제보해 주시기 바랍니다."),
  }
      .join(QLatin1Char('\n'));
}

}  // namespace orbent::gui
