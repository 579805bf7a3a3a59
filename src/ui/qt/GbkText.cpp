#include "ui/qt/GbkText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace zorvik::ui::qt {

// Converters keep state between calls only for a split character; every call here passes a
// whole text, so each thread keeps one of each and resets it.
QString FromGbk(std::string_view gbk) {
  thread_local QStringDecoder decoder("GBK");
  decoder.resetState();
  return decoder.decode(QByteArrayView(gbk.data(), static_cast<qsizetype>(gbk.size())));
}

std::string ToGbk(const QString& text) {
  thread_local QStringEncoder encoder("GBK");
  encoder.resetState();
  const QByteArray bytes = encoder.encode(text);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A character without a GBK form comes back as "?" or another character.
bool FitsGbk(const QString& text) { return FromGbk(ToGbk(text)) == text; }

}  // namespace zorvik::ui::qt
