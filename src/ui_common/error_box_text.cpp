/*
 * Picks the words for an error and gives them their closing stop; the exception overload ends in
 * the string one.
 */
#include "error_box_text.h"

#include <new>

#include "orbent/errors.h"

namespace orbent::ui {

std::string ErrorBoxText(std::string_view message) {
  std::string shown(message);
  // Where char is signed, a Hangul text's last byte would be negative without the cast and get no
  // stop.
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') shown += '.';
  return shown;
}

std::string ErrorBoxText(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    return ErrorBoxText(OutOfMemoryText());
  }
  return ErrorBoxText(error.what());
}

}  // namespace orbent::ui
