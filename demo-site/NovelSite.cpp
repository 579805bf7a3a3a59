/*
 * Routes each request by its lower-cased path. Fixed list and search addresses go to ListPages,
 * the home page and static assets are built here, and /user/ addresses go to MemberPages. Book,
 * download, chapter and cover addresses are split into parts and passed to BookPages with their
 * numeric ids. Query values are parsed with ToNumber and fall back to defaults such as page 1.
 * Anything no rule matches ends in Static, whose last resort is the 404 message page.
 */
#include "NovelSite.h"

#include <vector>

#include "Chrome.h"
#include "text/Gbk.h"

namespace zorvik::demo {

using text::Gbk;

namespace {

// Splits after the leading '/' and keeps empty parts; because the loop runs while at <= size, a
// trailing '/' adds an empty last part. For example, "/html/book/1/1234/" gives html, book, 1,
// 1234 and "", five parts.
std::vector<std::string> PathParts(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 1;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

bool IsNumber(const std::string& s) {
  // The 12-digit cap keeps the value inside long long; empty strings, signs and blanks are
  // rejected.
  if (s.empty() || s.size() > 12) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// "1234.ext" -> 1234 and "ext"; false when the name is not of that form.
bool SplitName(const std::string& name, long long& number, std::string& extension) {
  // Splits at the first dot, so "12.34.txt" gives 12 and "34.txt", which no caller's extension
  // test accepts.
  size_t dot = name.find('.');
  if (dot == std::string::npos || !IsNumber(name.substr(0, dot))) return false;
  number = ToNumber(name.substr(0, dot), 0);
  extension = name.substr(dot + 1);
  return true;
}

Reply NotFound() { return HtmlReply(MessagePage(Gbk("对不起，您访问的页面不存在!"), false), 404); }

}  // namespace

NovelSite::NovelSite(const Catalogue& catalogue, const ListPages& lists, Members& members,
                     const std::string& collectComment)
    : catalogue_(catalogue),
      lists_(lists),
      books_(catalogue, members, collectComment),
      members_(catalogue, members) {}

Reply NovelSite::Handle(const Request& req, const std::string& siteBase) {
  const std::string& p = req.lowerPath;
  // page defaults to 1 for every address that reads it.
  const long long page = ToNumber(req.Param("page"), 1);
  if (p == "/book/showbooklist.aspx") {
    long long c = ToNumber(req.Param("tclassid"), 0);
    // A missing tclassid or one outside 1..7 selects list 0, the latest updates; list 8 is served
    // by the completed-works address below.
    return HtmlReply(lists_.ListPage(c >= 1 && c <= 7 ? static_cast<int>(c) : 0, page));
  }
  if (p == "/book/showbookover.aspx") return HtmlReply(lists_.ListPage(8, page));
  if (p == "/book/showbooktop.aspx") {
    // The ranking id is passed on unchecked, defaulting to 1.
    return HtmlReply(lists_.Ranking(static_cast<int>(ToNumber(req.Param("id"), 1))));
  }
  if (p == "/book/search.aspx") {
    return HtmlReply(lists_.Search(req.Param("SearchKey"),
                                   static_cast<int>(ToNumber(req.Param("SearchClass"), 1)), page));
  }
  if (p == "/" || p == "/index.aspx" || p == "/default.aspx") return Home();
  // Every address under /user/ goes to MemberPages, which answers unknown ones itself.
  if (p.rfind("/user/", 0) == 0) return members_.Handle(req);

  const auto parts = PathParts(p);
  long long number = 0;
  std::string ext;
  // Only "/author/<digits>.aspx" reaches the author list; other author paths fall through to
  // Static and get a 404.
  if (parts.size() == 2 && parts[0] == "author" && SplitName(parts[1], number, ext) &&
      ext == "aspx") {
    return HtmlReply(lists_.AuthorPage(static_cast<int>(number), page));
  }
  // A numeric book id with any other third part falls through to Static.
  if (parts.size() == 3 && parts[0] == "book" && IsNumber(parts[1])) {
    const int id = static_cast<int>(ToNumber(parts[1], 0));
    if (parts[2] == "index.aspx") return books_.BookPage(id, siteBase);
    if (parts[2] == "txt.aspx") return books_.TxtPage(id);
  }
  if (parts.size() == 3 && parts[0] == "down" && parts[1] == "txt" &&
      SplitName(parts[2], number, ext) && ext == "txt") {
    return books_.TxtFile(static_cast<int>(number));
  }
  if (parts.size() == 5 && parts[0] == "html" && parts[1] == "book" && IsNumber(parts[3])) {
    const int id = static_cast<int>(ToNumber(parts[3], 0));
    // The group part must equal id / 1000 written without padding. For id 1234 it must be
    // "/html/book/1/1234/"; "01" or "2" gives a 404.
    if (std::to_string(id / 1000) != parts[2]) return NotFound();
    // Both the bare directory (empty last part) and index.html list the chapters.
    if (parts[4].empty() || parts[4] == "index.html") return books_.ChapterList(id);
    // The chapter number is passed as the full long long, while the book id is narrowed to int.
    if (SplitName(parts[4], number, ext) && ext == "shtml") return books_.Chapter(id, number);
  }
  if (parts.size() == 4 && parts[0] == "files" && parts[1] == "bookimage" &&
      SplitName(parts[3], number, ext)) {
    // The cover's group is derived from the file number in the same way as for chapters. The
    // extension is passed on unchecked, for Cover to judge.
    if (std::to_string(number / 1000) != parts[2]) return NotFound();
    return books_.Cover(static_cast<int>(number), ext);
  }
  return Static(p);
}

Reply NovelSite::Home() const {
  std::string s = PageHead(Gbk("最好看的免费小说阅读网站"));
  s +=
      Gbk("<div class=\"content fl\">\r\n<div class=\"listtitle\"><h2>最近更新</h2>"
          "<a href=\"/Book/ShowBookList.aspx?page=1\">更多&gt;&gt;</a></div>\r\n<ul "
          "class=\"home\">\r\n");
  const auto& latest = lists_.ListBooks(0);
  // Lists at most 20 of the latest books, in ListBooks order.
  for (size_t i = 0; i < latest.size() && i < 20; ++i) {
    const Book& b = *latest[i];
    s += "<li>[" + Catalogue::CategoryName(b.category) + "] <a href=\"/Book/" +
         std::to_string(b.id) + "/Index.aspx\">" + b.title + "</a> " + b.author + "</li>\r\n";
  }
  s +=
      Gbk("</ul>\r\n<div class=\"listtitle\"><h2>排行榜</h2></div>\r\n<p>"
          "<a href=\"/Book/ShowBookTop.aspx?id=1\">点击总榜</a> | "
          "<a href=\"/Book/ShowBookTop.aspx?id=2\">月排行榜</a> | "
          "<a href=\"/Book/ShowBookTop.aspx?id=3\">周排行榜</a> | "
          "<a href=\"/Book/ShowBookTop.aspx?id=4\">总推荐榜</a> | "
          "<a href=\"/Book/ShowBookTop.aspx?id=5\">月推荐榜</a> | "
          "<a href=\"/Book/ShowBookTop.aspx?id=6\">周推荐榜</a> | "
          "<a href=\"/Book/ShowBookTop.aspx?id=7\">总收藏榜</a> | "
          "<a href=\"/Book/ShowBookTop.aspx?id=8\">总字数榜</a> | "
          "<a href=\"/Book/ShowBookTop.aspx?id=12\">最新入库</a></p>\r\n</div>\r\n");
  s += PageFoot();
  return HtmlReply(std::move(s));
}

Reply NovelSite::Static(const std::string& p) const {
  if (p == "/css/style.css") {
    return Reply{200,
                 "text/css",
                 "body{font-size:12px;margin:0 auto;width:960px;}.fl{float:left;}.fr{float:right;}"
                 ".tl{text-align:left;}.tc{text-align:center;}.tr{text-align:right;}"
                 ".nav li,.listul li,.ulmul li,.bt li{display:inline-block;}\r\n",
                 {}};
  }
  if (p == "/js/common.js") return Reply{200, "application/x-javascript", "\r\n", {}};
  // Every path under /images/ gets the same image, whatever its name.
  if (p.rfind("/images/", 0) == 0) {
    // A 1x1 transparent GIF stands in for every decoration.
    static const std::string kPixel(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF\x21\xF9\x04\x01\x00\x00\x00"
        "\x00\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
        43);
    return Reply{200, "image/gif", kPixel, {}};
  }
  // Everything else, including unknown .aspx addresses, gets a 404.
  return NotFound();
}

}  // namespace zorvik::demo
