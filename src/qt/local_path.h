#pragma once

#include <QUrl>
#include <string>

namespace orbent::gui {

// The path of the local file `url` names, in the file system's own bytes,
// as the engine takes it. A file manager's drop and a desktop's file dialog
// hand over addresses whose path is percent-encoded bytes; going through
// QString instead (toLocalFile) would turn a name that is not UTF-8, such as
// an old CP949 folder, into replacement characters: a path that does not
// exist. "" when `url` names no local file.
std::string LocalPathOf(const QUrl& url);

}  // namespace orbent::gui
