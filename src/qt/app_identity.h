#pragma once

#include <QFont>
#include <QIcon>
#include <QString>

#include "qt_text.h"
#include "window_texts.h"

namespace orbent::gui {

// The application title: the window's caption and that of every message and
// error box.
inline const QString kApplicationTitle = ToQString(ui::kApplicationTitle);

// The font of the window and of every control on it: 굴림 at 12 pixels, with
// NanumGothic standing in where 굴림 is not installed.
QFont WindowFont();

// The program icon in its 16, 32 and 48 pixel sizes.
QIcon ProgramIcon();

}  // namespace orbent::gui
