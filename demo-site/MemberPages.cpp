/*
 * Serves the member pages: login, registration, logout, the member centre and the shelf, plus the
 * shelf, vote and bookmark actions encoded in /User/b...aspx addresses. Handle routes on the
 * lower-cased path. Login, registration and logout need no session. Every other page first looks
 * up the member from the Cookie header and shows the login page when there is none. State changes
 * go through the shared Members object, and every answer is a GBK page built with the site chrome.
 */
#include "MemberPages.h"

#include "Chrome.h"
#include "text/Gbk.h"

namespace zorvik::demo {

using text::Gbk;

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// An empty string is not all digits, so "s" alone or an empty chapter part never matches.
bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The message is written in UTF-8 here and converted to GBK for the page.
Reply Answer(const char* utf8, bool ok) { return HtmlReply(MessagePage(Gbk(utf8), ok)); }

}  // namespace

MemberPages::MemberPages(const Catalogue& catalogue, Members& members)
    : catalogue_(catalogue), members_(members) {}

Reply MemberPages::Handle(const Request& req) {
  const std::string& p = req.lowerPath;
  // Only a POST logs in; any other method on the check address shows the login page.
  if (p == "/user/logincheck.aspx") {
    if (req.method == "POST") return Login(req);
    return HtmlReply(LoginFirstPage());
  }
  if (p == "/user/login.aspx") return HtmlReply(LoginFirstPage());
  if (p == "/user/regters.aspx") return Register(req);
  if (p == "/user/logout.aspx") return Logout(req);

  // Everything below needs a logged-in member; without one, any path, known or not, gets the login
  // page rather than a 404.
  const auto member = members_.ByCookie(req.cookie);
  if (!member) return HtmlReply(LoginFirstPage());
  if (p == "/user/index.aspx" || p == "/user/" || p == "/user/default.aspx" ||
      p == "/user/user_info.aspx") {
    return MemberPage(*member);
  }
  if (p == "/user/user_booklist.aspx") return Shelf(req, *member);
  if (StartsWith(p, "/user/b") && EndsWith(p, ".aspx")) {
    // Both affixes matched, so the path is at least 12 bytes long and code may be empty. For
    // example, /user/bs12.aspx gives "s12", shelving book 12; /user/br12.aspx votes for book 12;
    // /user/b12c120005.aspx bookmarks chapter id 120005 of book 12.
    const std::string code = p.substr(7, p.size() - 7 - 5);  // between "/user/b" and ".aspx"
    if (code.size() > 1 && code[0] == 's' && AllDigits(code.substr(1)))
      return AddToShelf(*member, static_cast<int>(ToNumber(code.substr(1), 0)));
    if (code.size() > 1 && code[0] == 'r' && AllDigits(code.substr(1)))
      return Vote(*member, static_cast<int>(ToNumber(code.substr(1), 0)));
    // The bookmark form splits at the first 'c'; the part before it must be non-empty digits.
    const size_t c = code.find('c');
    if (c != std::string::npos && AllDigits(code.substr(0, c)))
      return Bookmark(*member, static_cast<int>(ToNumber(code.substr(0, c), 0)),
                      code.substr(c + 1));
  }
  // A /user/b address that fits none of the three forms also ends here.
  return HtmlReply(MessagePage(Gbk("对不起，您访问的页面不存在!"), false), 404);
}

Reply MemberPages::Login(const Request& req) {
  const std::string name = req.Param("username");
  const auto token = members_.Login(name, req.Param("password"));
  if (!token) return Answer("用户名或密码错误，登陆失败!", false);
  // The new token is looked up as if it arrived in a Cookie header, only to greet the member by
  // nickname; the login name is the fallback.
  const auto m = members_.ByCookie(std::string(kLoginCookie) + "=" + *token);
  Reply r = HtmlReply(
      MessagePage(Gbk("登陆成功，欢迎您回来，") + EscapeHtml(m ? m->nickname : name) + "!", true,
                  "/User/index.aspx"));
  // The reply sets a fresh session id cookie, then the login cookie; the second carries the same
  // name=token pair that was just passed to ByCookie.
  r.headers.emplace_back("Set-Cookie", std::string(kSessionCookie) + "=" + members_.NewSessionId() +
                                           "; path=/; HttpOnly");
  r.headers.emplace_back("Set-Cookie", std::string(kLoginCookie) + "=" + *token + "; path=/");
  return r;
}

Reply MemberPages::Logout(const Request& req) {
  // Members::Logout is given the whole Cookie header, and only the login cookie is expired in the
  // reply.
  members_.Logout(req.cookie);
  Reply r = HtmlReply(MessagePage(Gbk("您已经安全退出!"), true, "/"));
  r.headers.emplace_back(
      "Set-Cookie", std::string(kLoginCookie) + "=; expires=Thu, 01-Jan-1970 00:00:01 GMT; path=/");
  return r;
}

Reply MemberPages::Register(const Request& req) {
  if (req.method == "POST") {
    const std::string name = req.Param("username");
    const std::string password = req.Param("password");
    // Both fields must be non-empty; a false from Members::Register is answered as a name already
    // taken.
    if (name.empty() || password.empty()) return Answer("用户名和密码都不能为空!", false);
    if (!members_.Register(name, password)) return Answer("该用户名已被注册，请换一个!", false);
    return HtmlReply(MessagePage(Gbk("注册成功，请登陆!"), true, "/User/Login.aspx"));
  }
  // Any method other than POST shows the registration form, which posts back to this address.
  std::string s = PageHead(Gbk("新会员注册"));
  s +=
      Gbk("<div class=\"regbox\">\r\n<h2>新会员注册</h2>\r\n"
          "<form action=\"/User/Regters.aspx\" method=\"post\">\r\n<ul>\r\n"
          "<li>用 户 名：<input type=\"text\" name=\"username\" maxlength=\"20\" /> "
          "4-20个字符，可以使用中文</li>\r\n"
          "<li>密　　码：<input type=\"password\" name=\"password\" maxlength=\"20\" /></li>\r\n"
          "<li>确认密码：<input type=\"password\" name=\"password2\" maxlength=\"20\" /></li>\r\n"
          "<li>电子邮箱：<input type=\"text\" name=\"email\" /></li>\r\n"
          "<li><input type=\"submit\" name=\"UserReg\" value=\"同意以下协议并注册\" /></li>\r\n"
          "</ul>\r\n</form>\r\n"
          "<div "
          "class=\"regtip\">注册即表示您同意遵守本站会员协议，请勿发布违反国家法律法规的内容。</"
          "div>\r\n"
          "</div>\r\n");
  s += PageFoot();
  return HtmlReply(std::move(s));
}

Reply MemberPages::MemberPage(const Member& m) const {
  std::string s = PageHead(Gbk("会员中心"));
  s += "<div class=\"usercenter\">\r\n";
  s += MemberMenu();
  s += Gbk("<div class=\"usermain fr\">\r\n<h2>欢迎您，") + EscapeHtml(m.nickname) + "</h2>\r\n";
  s += "<ul class=\"ultop5 tl\">\r\n";
  s += Gbk("<li>会员名称：") + EscapeHtml(m.name) + "</li>\r\n";
  s += Gbk("<li>会员呢称：") + EscapeHtml(m.nickname) + "</li>\r\n";
  s += Gbk("<li>会员类型：") + m.type + "</li>\r\n";
  s += Gbk("<li>会员积分：") + std::to_string(m.points) + "</li>\r\n";
  s += Gbk("<li>可藏书数：") + std::to_string(m.capacity) + "</li>\r\n";
  s += Gbk("<li>已藏书数：") + std::to_string(m.shelf.size()) + "</li>\r\n";
  s += Gbk("<li>日推荐票：") + std::to_string(m.votesLeft) + "</li>\r\n";
  s += "</ul>\r\n";
  s += Gbk("<div class=\"usertip\">提示：每天可投推荐票，书架中的书籍更新后会有提示。</div>\r\n");
  s += "</div>\r\n</div>\r\n";
  s += PageFoot();
  return HtmlReply(std::move(s));
}

Reply MemberPages::Shelf(const Request& req, const Member& m) {
  // Removal is attempted before the catalogue check. Either a failed removal or an unknown book id
  // is answered with the message that the book is not on the shelf.
  if (req.Param("action") == "dbook") {
    const int bookId = static_cast<int>(ToNumber(req.Param("bid"), 0));
    const Book* b = catalogue_.Find(bookId);
    if (!members_.RemoveFromShelf(m.name, bookId) || !b) {
      return HtmlReply(
          MessagePage(Gbk("您的书架中没有这本书!"), false, "/User/User_BookList.aspx?id=9"));
    }
    return HtmlReply(MessagePage(Gbk("已将") + InBookTitle(*b) + Gbk("从书架中删除!"), true,
                                 "/User/User_BookList.aspx?id=9"));
  }
  std::string s = PageHead(Gbk("我的书架"));
  s += "<div class=\"usercenter\">\r\n";
  s += MemberMenu();
  s += Gbk("<div class=\"usermain fr\">\r\n<h2>我的书架</h2>\r\n<div class=\"shelftip\">『 "
           "共可藏书 ") +
       std::to_string(m.capacity) + Gbk(" 本，目前是 ") + std::to_string(m.shelf.size()) +
       Gbk(" 本 』</div>\r\n");
  s += Gbk(
      "<ul class=\"pd8 h20 bt listhead\"><li class=\"fl tc\" style=\"width:5%;\">序号</li>"
      "<li class=\"fl tl\" style=\"width:47%;\">书名 / 最新章节</li>"
      "<li class=\"fl tc\" style=\"width:10%;\">作者</li><li class=\"fl tc\" style=\"width:8%;\">"
      "更新</li><li class=\"fl tl\" style=\"width:22%;\">阅读书签</li>"
      "<li class=\"fr tc\" style=\"width:8%;\">操作</li></ul>\r\n");
  int number = 1;
  // Entries whose book is not in the catalogue are skipped without a number, while the counts
  // above and below still use the full shelf size.
  for (const ShelfEntry& e : m.shelf) {
    const Book* b = catalogue_.Find(e.bookId);
    if (!b) continue;
    const std::string id = std::to_string(b->id);
    s += "<ul class=\"pd8 pd5 h20 bt\">\r\n";
    s += "<li class=\"fl tc\" style=\"width:5%;\">" + std::to_string(number++) + "</li>\r\n";
    s += "<li class=\"fl tl\" style=\"width:47%;\"><a href=\"/Book/" + id + "/Index.aspx\">" +
         b->title + "</a>&nbsp;<a href=\"" + Catalogue::ChapterPath(*b, b->chapterCount) +
         "\" target=\"_blank\">" + catalogue_.ChapterTitle(*b, b->chapterCount) + "</a></li>\r\n";
    s += "<li class=\"fl tc\" style=\"width:10%;\"><a href=\"/Book/Search.aspx?SearchClass=2&"
         "SearchKey=" +
         b->author + "\">" + b->author + "</a></li>\r\n";
    s += "<li class=\"fl tc\" style=\"width:8%;\">" + Catalogue::UpdateTimeDay(*b) + "</li>\r\n";
    // A bookmark is a chapter id of book*10000 + chapter, so 120005 on book 12 is chapter 5. An id
    // of another book, or a chapter outside 1 to chapterCount, shows no bookmark.
    const int n = e.bookmark / 10000 == b->id ? static_cast<int>(e.bookmark % 10000) : 0;
    if (n >= 1 && n <= b->chapterCount) {
      const std::string chapter = catalogue_.ChapterTitle(*b, n);
      s += "<li class=\"fl tl\" style=\"width:22%;\"><a href=\"" + Catalogue::ChapterPath(*b, n) +
           Gbk("\" title=\"书签章节:") + chapter + "\" altbg=\"#F4F9FD\">" + chapter +
           "</a></li>\r\n";
    } else {
      s +=
          Gbk("<li class=\"fl tl\" style=\"width:22%;\"><font "
              "color=\"#999999\">暂无书签</font></li>\r\n");
    }
    s += "<li class=\"fr tc\" style=\"width:8%;\"><a href=\"/User/User_BookList.aspx?id=1&"
         "action=dbook&bid=" +
         id +
         Gbk("\" onclick=\"return confirm('确定要从书架中删除这本书吗？');\">删除</a></li>\r\n");
    s += "</ul>\r\n";
  }
  s += Gbk("<div id=\"CrListPage\" class=\"pagelink\">共 ") + std::to_string(m.shelf.size()) +
       Gbk(" 本书 第 1/1 页</div>\r\n</div>\r\n</div>\r\n");
  s += PageFoot();
  return HtmlReply(std::move(s));
}

Reply MemberPages::AddToShelf(const Member& m, int bookId) {
  const Book* b = catalogue_.Find(bookId);
  if (!b) return Answer("对不起，该书不存在!", false);
  // kNoSuchMember falls out of the switch and shows the login page.
  switch (members_.AddToShelf(m.name, bookId)) {
    case Members::ShelfResult::kAdded:
      return HtmlReply(MessagePage(InBookTitle(*b) + Gbk("已成功放入您的书架!"), true));
    case Members::ShelfResult::kAlreadyThere:
      return HtmlReply(MessagePage(InBookTitle(*b) + Gbk("已经在您的书架中了!"), false));
    case Members::ShelfResult::kFull:
      return Answer("您的书架已满，请先整理书架!", false);
    case Members::ShelfResult::kNoSuchMember:
      break;
  }
  return HtmlReply(LoginFirstPage());
}

Reply MemberPages::Vote(const Member& m, int bookId) {
  const Book* b = catalogue_.Find(bookId);
  if (!b) return Answer("对不起，该书不存在!", false);
  // A false from Members::Vote is answered as the day's votes being used up.
  if (!members_.Vote(m.name, bookId)) return Answer("您今天的推荐票已经用完了，明天再来吧!", false);
  return HtmlReply(MessagePage(Gbk("投票成功，感谢您对") + InBookTitle(*b) + Gbk("的支持!"), true));
}

Reply MemberPages::Bookmark(const Member& m, int bookId, const std::string& chapterId) {
  const Book* b = catalogue_.Find(bookId);
  if (!b) return Answer("对不起，该书不存在!", false);
  // A chapter part that is not all digits becomes 0, which the range check below rejects.
  const long long cid = AllDigits(chapterId) ? ToNumber(chapterId, 0) : 0;
  // This uses the same encoding as the shelf. The quotient must equal this book's id, so 120005 on
  // book 13 fails. The remainder must be a chapter from 1 to chapterCount.
  const int n = cid / 10000 == b->id ? static_cast<int>(cid % 10000) : 0;
  if (n < 1 || n > b->chapterCount) return Answer("该章节不存在，书签设置失败!", false);
  // Only a full shelf is refused; every other result of SetBookmark is answered as success.
  if (members_.SetBookmark(m.name, bookId, cid) == Members::ShelfResult::kFull)
    return Answer("您的书架已满，无法添加书签!", false);
  return HtmlReply(
      MessagePage(Gbk("书签设置成功：") + InBookTitle(*b) + catalogue_.ChapterTitle(*b, n), true));
}

}  // namespace zorvik::demo
