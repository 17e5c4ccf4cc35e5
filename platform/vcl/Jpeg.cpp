// JPEG decoding with libjpeg(-turbo) into a 32-bit RGB QImage.
//
// Every error of the library, and every warning (a truncated file, corrupt entropy
// data, a marker out of place), ends the decoding with a jump back to DecodeInto,
// which releases the library's state and reports failure: the caller gets a null image.
// Only plain data live in the frame that setjmp marks, so the jump skips no destructor.
#include <QFile>
#include <QtGlobal>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "platform/vcl/Graphics.h"
#include "platform/win/Paths.h"

namespace {

constexpr long long kMaxPixels = 100LL * 1000 * 1000;  // far beyond any illustration
constexpr int kMaxScans = 500;                         // progressive files: bound the work
constexpr long long kMaxFileSize = 256LL * 1024 * 1024;

struct ErrorManager {
  jpeg_error_mgr Base;  // first member: libjpeg's pointer to it is a pointer to this
  std::jmp_buf Jump;
};

[[noreturn]] void OnError(j_common_ptr Info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(Info->err)->Jump, 1);
}

void OnMessage(j_common_ptr Info, int Level) {
  if (Level < 0) OnError(Info);  // a warning means damaged data
}

void Silent(j_common_ptr) {}

void OnProgress(j_common_ptr Info) {
  auto* d = reinterpret_cast<j_decompress_ptr>(Info);
  if (d->input_scan_number > kMaxScans) OnError(Info);
}

// Decodes into Out (allocated here); false on any failure.
bool DecodeInto(const unsigned char* Data, unsigned long Size, QImage* Out) {
  jpeg_decompress_struct info;
  ErrorManager errors;
  jpeg_progress_mgr progress;
  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&errors.Base);
  errors.Base.error_exit = OnError;
  errors.Base.emit_message = OnMessage;
  errors.Base.output_message = Silent;
  if (setjmp(errors.Jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  progress.progress_monitor = OnProgress;
  info.progress = &progress;
  jpeg_mem_src(&info, Data, Size);
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) OnError(reinterpret_cast<j_common_ptr>(&info));
  if (info.image_width == 0 || info.image_height == 0 ||
      static_cast<long long>(info.image_width) * info.image_height > kMaxPixels ||
      info.image_width > 65500 || info.image_height > 65500)
    OnError(reinterpret_cast<j_common_ptr>(&info));
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;  // 0xFFRRGGBB words
#else
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_XRGB;
#endif
  jpeg_start_decompress(&info);
  if (info.output_components != 4) OnError(reinterpret_cast<j_common_ptr>(&info));
  *Out = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB32);
  if (Out->isNull()) OnError(reinterpret_cast<j_common_ptr>(&info));
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW row = Out->scanLine(y);
    if (jpeg_read_scanlines(&info, &row, 1) != 1) OnError(reinterpret_cast<j_common_ptr>(&info));
    if (cmyk) {
      // Adobe files store CMYK inverted: R = C' x K' / 255 with C' = 255 - C.
      QRgb* px = reinterpret_cast<QRgb*>(row);
      const unsigned char* s = row;
      for (int x = 0; x < Out->width(); ++x, s += 4) {
        const unsigned c = s[0], m = s[1], ye = s[2], k = s[3];
        px[x] = qRgb(static_cast<int>(c * k / 255), static_cast<int>(m * k / 255), static_cast<int>(ye * k / 255));
      }
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

QImage DecodeJpegMemory(const void* Data, std::size_t Size) {
  if (!Data || Size < 4 || Size > static_cast<std::size_t>(kMaxFileSize)) return QImage();
  QImage image;
  if (!DecodeInto(static_cast<const unsigned char*>(Data), static_cast<unsigned long>(Size), &image)) return QImage();
  return image;
}

QImage DecodeJpegFile(const String& FileName) {
  String name = FileName;
  for (char& c : name)
    if (c == '\\') c = '/';
  if (!FileExists(name)) return QImage();  // a regular file only: a FIFO would block the open
  QFile file(QString::fromStdString(name));
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize) return QImage();
  const QByteArray data = file.readAll();
  return DecodeJpegMemory(data.constData(), static_cast<std::size_t>(data.size()));
}
