// TBitmap: a 32-bit RGB image with its own canvas, read from BMP, PNG or JPEG files.
#include <QByteArray>
#include <QFile>
#include <QPainter>

#include <algorithm>

#include "platform/vcl/Graphics.h"
#include "platform/win/Paths.h"

TBitmap::TBitmap() : FCanvas(&FImage) {}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int W, int H) {
  if (W == Width() && H == Height()) return;
  if (W <= 0 || H <= 0) {
    FImage = QImage();
    return;
  }
  // A grown bitmap is white outside what it held.
  QImage sized(W, H, QImage::Format_RGB32);
  if (sized.isNull()) return;  // refused allocation: keep the old image
  sized.fill(0xFFFFFFFFu);
  if (!FImage.isNull()) {
    QPainter p(&sized);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, FImage);
  }
  FImage = sized;
}

void TBitmap::SetImage(const QImage& Image) {
  if (Image.isNull()) {
    FImage = QImage();
  } else if (!Image.hasAlphaChannel()) {
    FImage = Image.convertToFormat(QImage::Format_RGB32);
  } else {
    QImage flat(Image.size(), QImage::Format_RGB32);
    flat.fill(0xFFFFFFFFu);
    QPainter p(&flat);
    p.drawImage(0, 0, Image);
    p.end();
    FImage = flat;
  }
}

void TBitmap::Assign(const TBitmap& Source) {
  if (&Source == this) return;
  FImage = Source.FImage;
  FTransparent = Source.FTransparent;
  FTransparentColor = Source.FTransparentColor;
}

bool TBitmap::LoadFromFile(const String& FileName) {
  String name = FileName;
  std::replace(name.begin(), name.end(), '\\', '/');
  if (!FileExists(name)) return false;  // a regular file only: a FIFO would block the open
  QFile file(QString::fromStdString(name));
  if (!file.open(QIODevice::ReadOnly)) return false;
  constexpr qint64 kMaxFileSize = 256LL * 1024 * 1024;
  if (file.size() > kMaxFileSize) return false;
  const QByteArray data = file.readAll();
  if (data.isEmpty()) return false;
  QImage image;
  if (data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0xFF && static_cast<unsigned char>(data[1]) == 0xD8)
    image = DecodeJpegMemory(data.constData(), static_cast<std::size_t>(data.size()));
  else
    image = QImage::fromData(data);
  if (image.isNull()) return false;  // the bitmap keeps what it held
  SetImage(image);
  return true;
}
