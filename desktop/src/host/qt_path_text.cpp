#include "qt_path_text.h"

#include <QFile>

namespace kerfwise::host {

std::filesystem::path to_path(const QString& text) {
#ifdef Q_OS_WIN
  return std::filesystem::path(text.toStdWString());
#else
  // The file system's own encoding, as Qt uses it for file names.
  return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

QString to_qstring(const std::filesystem::path& path) {
#ifdef Q_OS_WIN
  return QString::fromStdWString(path.wstring());
#else
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

}  // namespace kerfwise::host
