#include "reader/ChapterText.h"

#include "net/Gbk.h"
#include "net/Text.h"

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
      const int p = net::Find(rest, separator);
      if (p < 1) break;
      nextExact = at + static_cast<std::size_t>(p - 1);
    }
    const int q = net::Find(rest, separator, 1, true);  // found: an exact one lies ahead
    const std::string_view piece = rest.substr(0, static_cast<std::size_t>(q - 1));
    if (net::Find(piece, word) < 1) {
      result.append(piece);
      result.append(separator);
    }
    at += piece.size() + separator.size();
  }
  return result;
}

std::string CleanChapterText(std::string_view page) {
  std::string c = net::TextBetween(page, "</h1>", "CommendDiv");
  c = net::TextBetween(c, "</script></div>", "<div id=");
  c = net::ReplaceAll(c, "</div>", "");
  c = DropParagraphs(c, "<br><br>", "Velto");
  c = DropParagraphs(c, "<br><br>", "www");
  return net::ReplaceAll(c, "  <br><br><br><br>", "");
}

std::string FillTemplate(std::string_view pageTemplate, std::string_view title,
                         std::string_view text) {
  const std::string& textMarker = net::Gbk("<!--正文开始-->");
  const std::string named = net::ReplaceAll(pageTemplate, net::Gbk("<!--章节名-->"), title);
  return net::ReplaceAll(named, textMarker, textMarker + std::string(text));
}

}  // namespace zorvik::reader
