#include "reader/ChapterText.h"

#include "reader/BookInfo.h"
#include "text/Gbk.h"
#include "text/Text.h"

namespace zorvik::reader {

std::string DropParagraphs(std::string_view text, std::string_view separator,
                           std::string_view word) {
  if (separator.empty()) return std::string(text);
  std::string whole(text);
  whole += separator;
  const std::string_view all(whole);
  std::string result;
  result.reserve(whole.size());
  // Pieces are taken from the front by moving `at` on, never by copying what is left: chapters
  // of several megabytes hold tens of thousands of paragraphs. The next exact separator (the
  // loop's condition) is searched again only once `at` has passed it.
  std::size_t at = 0;
  std::size_t nextExact = std::string_view::npos;
  for (;;) {
    const std::string_view rest = all.substr(at);
    if (nextExact == std::string_view::npos || nextExact < at) {
      const int p = text::Find(rest, separator);
      if (p < 1) break;
      nextExact = at + static_cast<std::size_t>(p - 1);
    }
    const int q = text::Find(rest, separator, 1, true);  // found: an exact one lies ahead
    const std::string_view piece = rest.substr(0, static_cast<std::size_t>(q - 1));
    if (text::Find(piece, word) < 1) {
      result.append(piece);
      result.append(separator);
    }
    at += piece.size() + separator.size();
  }
  return result;
}

std::string CleanChapterText(std::string_view page) {
  std::string c = text::TextBetween(page, "</h1>", "CommendDiv");
  c = text::TextBetween(c, "</script></div>", "<div id=");
  c = text::ReplaceAll(c, "</div>", "");
  c = DropParagraphs(c, "<br><br>", "Velto");
  c = DropParagraphs(c, "<br><br>", "www");
  return text::ReplaceAll(c, "  <br><br><br><br>", "");
}

bool ChapterPageLooksChanged(std::string_view page) {
  if (text::Find(page, "</html>", 1, true) == -1 || !SiteMessage(page).empty()) return false;
  // The same markers as CleanChapterText's, each pair in its order (mode 2: the piece from the
  // left marker, empty only when the pair is not there).
  const std::string c = text::TextBetween(page, "</h1>", "CommendDiv", false, 2);
  return text::TextBetween(c, "</script></div>", "<div id=", false, 2).empty();
}

std::string FillTemplate(std::string_view pageTemplate, std::string_view title,
                         std::string_view text) {
  const std::string& textMarker = text::Gbk("<!--正文开始-->");
  const std::string named = text::ReplaceAll(pageTemplate, text::Gbk("<!--章节名-->"), title);
  return text::ReplaceAll(named, textMarker, textMarker + std::string(text));
}

}  // namespace zorvik::reader
