#pragma once
// The one place where the program's GBK text meets Qt's Unicode strings.

#include <QString>

#include <string>
#include <string_view>

namespace zorvik::ui::qt {

QString FromGbk(std::string_view gbk);
std::string ToGbk(const QString& text);
// Whether every character of the text has a GBK form that reads back as the same character.
bool FitsGbk(const QString& text);

}  // namespace zorvik::ui::qt
