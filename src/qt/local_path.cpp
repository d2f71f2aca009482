/*
 * Recovers a file URL's path as raw bytes.
 */
#include "local_path.h"

#include <QByteArray>

namespace orbent::gui {

std::string LocalPathOf(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  // The encoded path is ASCII, so toLatin1 loses nothing; %B0 becomes the byte 0xB0.
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())
      .toStdString();
}

}  // namespace orbent::gui
