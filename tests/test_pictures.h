// Pictures the tests make for a look by eye: written only when ORVA_TEST_PICTURES
// names a folder (e.g. ORVA_TEST_PICTURES=/tmp/shots ctest ...), so that a test run
// leaves nothing behind in the temporary folder. Answers false only for a failed save.
#pragma once
#include <QImage>
#include <QString>
#include <cstdlib>

inline bool Save_Picture_For_A_Look(const QImage& Image, const QString& Name) {
  const char* Dir = std::getenv("ORVA_TEST_PICTURES");
  if (Dir == nullptr || *Dir == '\0') return true;
  return Image.save(QString::fromLocal8Bit(Dir) + "/" + Name);
}
