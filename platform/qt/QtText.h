// Text crossing into Qt: Windows-1252 bytes for captions and labels, file-system bytes for
// paths. Converted for display only; the layer keeps the bytes.
#pragma once

#include "owl/Cp1252.h"

#include <QFile>
#include <QString>

#include <string>

inline QString FromAnsi(const std::string& bytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  for (unsigned char b : bytes) out += QChar(static_cast<char16_t>(Cp1252::ToUnicode(b)));
  return out;
}

inline std::string ToAnsi(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (QChar c : text) out += Cp1252::FromUnicode(c.unicode());
  return out;
}

inline QString FromPath(const std::string& bytes) {
  return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

inline std::string ToPath(const QString& path) {
  QByteArray bytes = QFile::encodeName(path);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
