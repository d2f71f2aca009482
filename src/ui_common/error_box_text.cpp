#include "error_box_text.h"

namespace orbent::ui {

std::string ErrorBoxText(std::string_view message) {
  std::string shown(message);
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') shown += '.';
  return shown;
}

}  // namespace orbent::ui
