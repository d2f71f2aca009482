#pragma once

#include <QString>

namespace orbent::gui {

// The text the error box shows for an error's message: a full stop is added
// when the last character sorts after "." (by code unit), so a bare platform
// phrase such as "File access denied" reads as a sentence, while a text that
// already ends in ".", "!", ")" or a space is left as it is. An empty text
// stays empty.
QString ErrorBoxText(const QString& message);

}  // namespace orbent::gui
