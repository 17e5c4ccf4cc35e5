// TFont: the Windows-style font description and its Qt font.
//
// Height < 0 is the character height (Qt's pixel size, the em square); Height > 0 is
// the cell height (ascent + descent), for which the largest pixel size whose cell fits
// is searched. The Windows faces the windows name are mapped to the DejaVu families of
// fonts-dejavu-core; an unknown or empty name falls back to DejaVu Sans.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <tuple>
#include <mutex>

#include "platform/vcl/Graphics.h"

namespace {

const char* const kSans = "DejaVu Sans";
const char* const kMono = "DejaVu Sans Mono";
const char* const kSerif = "DejaVu Serif";

// Windows' MulDiv: a * b / c rounded half away from zero, in 64 bits.
int MulDiv(int a, int b, int c) {
  if (c == 0) return 0;
  long long p = static_cast<long long>(a) * b;
  long long half = std::llabs(static_cast<long long>(c)) / 2;
  bool negative = (p < 0) != (c < 0);
  long long q = (std::llabs(p) + half) / std::llabs(static_cast<long long>(c));
  return static_cast<int>(negative ? -q : q);
}

QString MapFamily(const String& Name) {
  String key;
  for (char ch : Name) key += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  while (!key.empty() && key.back() == ' ') key.pop_back();
  while (!key.empty() && key.front() == ' ') key.erase(key.begin());
  if (key.empty()) return kSans;
  static const std::map<String, const char*> kWindowsFaces = {
      {"ms sans serif", kSans},   {"microsoft sans serif", kSans}, {"arial", kSans},
      {"tahoma", kSans},          {"verdana", kSans},              {"segoe ui", kSans},
      {"ms shell dlg", kSans},    {"ms shell dlg 2", kSans},       {"system", kSans},
      {"small fonts", kSans},     {"arial narrow", kSans},         {"courier new", kMono},
      {"courier", kMono},         {"lucida console", kMono},       {"consolas", kMono},
      {"fixedsys", kMono},        {"terminal", kMono},             {"times new roman", kSerif},
      {"times", kSerif},          {"ms serif", kSerif},            {"georgia", kSerif},
  };
  auto it = kWindowsFaces.find(key);
  if (it != kWindowsFaces.end()) return it->second;
  // Any other name is used when the system has it.
  if (!qGuiApp) return kSans;
  static std::mutex lock;
  static std::map<String, bool> known;
  std::lock_guard<std::mutex> guard(lock);
  auto k = known.find(key);
  if (k == known.end()) k = known.emplace(key, QFontDatabase::hasFamily(QString::fromStdString(Name))).first;
  return k->second ? QString::fromStdString(Name) : QString(kSans);
}

}  // namespace

struct TFont::Resolved {
  QFont Font;
  std::optional<QFontMetrics> Metrics;  // only with a GUI application
  int Ascent = 0, Descent = 0;
};

TFont::TFont() = default;

void TFont::DescriptionChanged() {
  FResolved.reset();
  Changed();
}

void TFont::SetName(const String& n) {
  if (n != FName) { FName = n; DescriptionChanged(); }
}

void TFont::SetHeight(int h) {
  if (h != FHeight) { FHeight = h; DescriptionChanged(); }
}

int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(int points) { SetHeight(-MulDiv(points, FPixelsPerInch, 72)); }

void TFont::SetStyle(TFontStyles s) {
  if (s != FStyle) { FStyle = s; DescriptionChanged(); }
}

void TFont::SetOrientation(int o) {
  if (o != FOrientation) { FOrientation = o; Changed(); }
}

void TFont::SetPixelsPerInch(int p) {
  if (p <= 0) p = 96;
  if (p != FPixelsPerInch) { FPixelsPerInch = p; Changed(); }
}

void TFont::Assign(const TFont& o) {
  if (&o == this) return;
  bool same = FName == o.FName && FHeight == o.FHeight && FStyle == o.FStyle;
  FName = o.FName;
  FHeight = o.FHeight;
  FColor = o.FColor;
  FStyle = o.FStyle;
  FOrientation = o.FOrientation;
  FPixelsPerInch = o.FPixelsPerInch;
  FResolved = same ? FResolved : o.FResolved;
  Changed();
}

QString TFont::FamilyUsed() const { return MapFamily(FName); }

const TFont::Resolved& TFont::Resolve() const {
  if (FResolved) return *FResolved;
  // Controls assign their fonts to the canvas at every paint: descriptions already
  // resolved are shared from a small cache.
  using Key = std::tuple<String, int, TFontStyles, bool>;
  static std::mutex lock;
  // Never destroyed: Qt fonts must not outlive the application's font system at exit.
  static auto& cache = *new std::map<Key, std::shared_ptr<const Resolved>>;
  const Key key(FName, FHeight, FStyle, qGuiApp != nullptr);
  {
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(key);
    if (it != cache.end()) {
      FResolved = it->second;
      return *FResolved;
    }
  }
  auto r = std::make_shared<Resolved>();
  QFont& f = r->Font;
  f.setFamily(FamilyUsed());
  f.setStyleHint(QFont::SansSerif);
  f.setBold(FStyle & fsBold);
  f.setItalic(FStyle & fsItalic);
  f.setUnderline(FStyle & fsUnderline);
  f.setStrikeOut(FStyle & fsStrikeOut);
  f.setKerning(false);  // widths add up glyph by glyph, as on Windows
  const int h = FHeight == 0 ? -11 : FHeight;
  if (!qGuiApp) {
    // No font system: estimate DejaVu Sans' proportions (cell = 1.164 em).
    int em = h < 0 ? -h : std::max(1, h * 1000 / 1164);
    f.setPixelSize(em);
    r->Ascent = (em * 928 + 999) / 1000;
    r->Descent = (em * 236 + 999) / 1000;
  } else {
    if (h < 0) {
      f.setPixelSize(-h);
    } else {
      // Cell height: the largest em size whose ascent + descent fits in h.
      auto cell = [&f](int px) { QFont g(f); g.setPixelSize(px); return QFontMetrics(g).height(); };
      int c = cell(h);
      int px = std::max(1, c > 0 ? h * h / c : h);
      for (int i = 0; i < 8 && px > 1 && cell(px) > h; ++i) --px;
      for (int i = 0; i < 8 && cell(px + 1) <= h; ++i) ++px;
      f.setPixelSize(px);
    }
    r->Metrics.emplace(f);
    r->Ascent = r->Metrics->ascent();
    r->Descent = r->Metrics->descent();
  }
  FResolved = r;
  std::lock_guard<std::mutex> guard(lock);
  if (cache.size() >= 256) cache.clear();
  cache.emplace(key, r);
  return *r;
}

QFont TFont::ToQFont() const { return Resolve().Font; }

int TFont::Ascent() const { return Resolve().Ascent; }

int TFont::Descent() const { return Resolve().Descent; }

int TFont::TextWidth(const String& Text) const {
  const Resolved& r = Resolve();
  QString s = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
  if (r.Metrics) return r.Metrics->horizontalAdvance(s);
  return static_cast<int>(s.size()) * (r.Font.pixelSize() * 6 + 9) / 10;
}
