/*
 * Appends a full stop only after a last character that sorts above it: "failed" gains one,
 * "failed!" does not.
 */
#include "error_box_text.h"

namespace orbent::gui {

QString ErrorBoxText(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
    return message + QLatin1Char('.');
  }
  return message;
}

}  // namespace orbent::gui
