#pragma once
// Pages shaped like the site's catalogue pages and chapter lists, for the pattern tests and
// benchmarks. The markup is the one the reader's row patterns take apart.

#include <string>

namespace zorvik::test {

// The catalogue row pattern of the reader.
inline const char* kCatalogRowPattern =
    "<li class=\"fl tl pd8 lm\" style=\"width:48%;\"><a href=\"(.*?)\">(.*?)</a>  &nbsp;&nbsp;  "
    "<a href=\"(.*?)\">(.*?)</a></li><li class=\"fl tr\" style=\"width:18%;\">(.*?)</li><li "
    "class=\"fl tc\" style=\"width:10%;\">(.*?)<a href=\"(.*?)\" class=\"(.*?)\">(.*?)</a>(.*?)</"
    "li><li class=\"fl tc\" style=\"width:7%;\">(.*?)</li><li class=\"fr tr pd6\" "
    "style=\"width:4%;\"><font color=(.*?)>(.*?)</font></li>";

inline const char* kChapterRowPattern = "<dd><a href=(.*?)</a></dd>";

inline std::string CatalogRow(int i) {
  std::string id = std::to_string(1000 + i);
  return "<li class=\"fl tl pd8 lm\" style=\"width:48%;\"><a href=\"/Book/" + id +
         "/Index.aspx\">\xCA\xE9\xC3\xFB" + id + "</a>  &nbsp;&nbsp;  <a href=\"/Book/" + id + "/" +
         std::to_string(50000 + i) + ".shtml\">\xB5\xDA" + std::to_string(i) +
         "\xD5\xC2</a></li><li class=\"fl tr\" style=\"width:18%;\">\xD7\xF7\xD5\xDF" +
         std::to_string(i % 37) +
         "</li><li class=\"fl tc\" style=\"width:10%;\">[<a "
         "href=\"/Book/ShowBookList.aspx?tclassid=1\" class=\"lm\">\xD0\xFE\xBB\xC3</a>]</li><li "
         "class=\"fl tc\" style=\"width:7%;\">12-13</li><li class=\"fr tr pd6\" "
         "style=\"width:4%;\"><font color=red>\xC1\xAC\xD4\xD8</font></li>\r\n";
}

// Page chrome around the rows: navigation, scripts, styles and a footer of realistic size.
inline std::string Chrome(const std::string& rows, int padBytes) {
  std::string head =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
      "<title>Velto</title><style>.fl{float:left}.tl{text-align:left}</style></head><body>\r\n"
      "<div id=\"nav\"><ul><li><a href=\"/\">\xCA\xD7\xD2\xB3</a></li></ul></div>\r\n";
  std::string pad;
  while (static_cast<int>(pad.size()) < padBytes) {
    pad +=
        "<div class=\"ad\"><a href=\"/Book/ShowBookTop.aspx?id=1\">\xC5\xC5\xD0\xD0</a>"
        "<script type=\"text/javascript\">var x = '<li class=\"fl';</script></div>\r\n";
  }
  return head + pad + "<div class=\"list\"><ul>\r\n" + rows +
         "</ul></div>\r\n\xB5\xB1\xC7\xB0 <font color=red><b>1</b></font> / <font "
         "color=blue><b>20</b></font> \xD2\xB3\r\n" +
         pad + "</body></html>\r\n";
}

// About 80 KB with 50 rows.
inline std::string CatalogPage(int rows = 50, int padBytes = 25000) {
  std::string body;
  for (int i = 0; i < rows; ++i) body += CatalogRow(i);
  return Chrome(body, padBytes);
}

// A page whose rows start again and again but never close, up to about `size` bytes.
inline std::string BrokenCatalogPage(size_t size) {
  std::string page = Chrome("", 2000);
  int i = 0;
  while (page.size() < size) {
    std::string row = CatalogRow(i++);
    page += row.substr(0, row.size() * 2 / 3) + "\r\n<p>" + std::string(200, 'x') + "</p>\r\n";
  }
  return page;
}

inline std::string ChapterList(int chapters) {
  std::string page = Chrome("", 3000) + "<dl>\r\n";
  for (int i = 0; i < chapters; ++i) {
    std::string id = std::to_string(700000 + i);
    page += "<dd><a href=\"" + id + ".shtml\" title=\"\xB5\xDA" + std::to_string(i + 1) +
            "\xD5\xC2 \xB1\xEA\xCC\xE2\">\xB5\xDA" + std::to_string(i + 1) +
            "\xD5\xC2 \xB1\xEA\xCC\xE2</a></dd>\r\n";
  }
  return page + "</dl>\r\n";
}

}  // namespace zorvik::test
