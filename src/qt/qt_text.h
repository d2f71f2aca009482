#pragma once

#include <QString>
#include <string_view>

namespace orbent::gui {

// The shared window texts are UTF-8; Qt holds UTF-16.
inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace orbent::gui
