#include "accessible_names.h"

#include <array>
#include <stdexcept>
#include <string>

#include "orbent/build_info.h"

namespace orbent::ui {

namespace {

struct NameEntry {
  std::string_view control;
  std::string_view name;
};

// Names that say what a control is for where its caption alone would repeat
// another's: the panes are named for what they hold, since their group boxes
// carry the captions, and the patch page's group box is not the Patch button.
constexpr std::array kNames = {
    NameEntry{"Image1", "모라비네 한글화 패치 v0.9"},
    NameEntry{"Shape1", "가온마당 홈페이지"},
    NameEntry{"Notebook1", "진행 단계"},
    NameEntry{"GroupBox1", "이용약관"},
    NameEntry{"Button1", "동의함"},
    NameEntry{"Button2", "동의안함"},
    NameEntry{"RichEdit1", "이용약관 내용"},
    NameEntry{"GroupBox2", "가온마당 한글화 팀원 대모집"},
    NameEntry{"Button3", "확인"},
    NameEntry{"RichEdit2", "팀원 모집 안내"},
    NameEntry{"GroupBox3", "롬파일 패치"},
    NameEntry{"RichEdit3", "배포판 안내"},
    NameEntry{"Label1", "롬파일"},
    NameEntry{"Edit1", "롬파일"},
    NameEntry{"Button4", "찾아보기"},
    NameEntry{"Button5", "패치"},
    NameEntry{"ProgressBar1", "패치 진행률"},
    NameEntry{"Label2", orbent::kStandInNotice},
};

struct LabelEntry {
  std::string_view label;
  std::string_view control;
};

constexpr std::array kLabels = {LabelEntry{"Label1", "Edit1"}};

}  // namespace

std::string_view AccessibleName(std::string_view control) {
  for (const NameEntry& entry : kNames) {
    if (entry.control == control) return entry.name;
  }
  throw std::out_of_range("no accessible name for " + std::string(control));
}

std::string_view LabelledControl(std::string_view label) {
  for (const LabelEntry& entry : kLabels) {
    if (entry.label == label) return entry.control;
  }
  return {};
}

}  // namespace orbent::ui
