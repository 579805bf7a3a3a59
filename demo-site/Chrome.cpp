/*
 * Builds the HTML frame the novel site's pages share, as GBK strings. PageHead opens a page up to
 * the navigation and PageFoot closes it; MessagePage and LoginFirstPage put their own content
 * between the two. Other pages append their GBK body between head and foot in the same way.
 */
#include "Chrome.h"

#include "Catalogue.h"
#include "text/Gbk.h"

namespace zorvik::demo {

using text::Gbk;

std::string PageHead(const std::string& pageTitle) {
  std::string s;
  // Reserved for the long fixed head, so the appends rarely reallocate.
  s.reserve(4096);
  s += "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
       "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n<head>\r\n"
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\" />\r\n<title>";
  // The caller's GBK title comes first, and the site name is appended to it inside <title>.
  s += pageTitle;
  s += Gbk(
      "_Velto小说网</title>\r\n"
      "<meta name=\"keywords\" content=\"小说,免费小说,玄幻小说,武侠小说,言情小说,小说阅读网\" "
      "/>\r\n"
      "<link href=\"/css/style.css\" rel=\"stylesheet\" type=\"text/css\" />\r\n"
      "<script type=\"text/javascript\" src=\"/js/common.js\"></script>\r\n"
      "</head>\r\n<body>\r\n"
      "<div class=\"top\"><div class=\"topl fl\">Velto小说网，最好看的免费小说阅读网站</div>"
      "<div class=\"topr fr\"><a href=\"/User/Login.aspx\">会员登陆</a> | "
      "<a href=\"/User/Regters.aspx\">免费注册</a> | "
      "<a href=\"/User/User_BookList.aspx?id=9\">我的书架</a> | "
      "<a "
      "href=\"javascript:window.external.AddFavorite(location.href,document.title)\">加入收藏</a>"
      "</div></div>\r\n"
      "<div class=\"header\">\r\n"
      "<div class=\"logo fl\"><a href=\"/\"><img src=\"/images/logo.gif\" alt=\"Velto小说网\" "
      "border=\"0\" /></a></div>\r\n"
      "<div class=\"search fr\"><form action=\"/Book/Search.aspx\" method=\"get\">"
      "<select name=\"SearchClass\"><option value=\"1\" selected=\"selected\">书名/作者</option>"
      "<option value=\"2\">作者</option></select> "
      "<input type=\"text\" name=\"SearchKey\" class=\"sinput\" size=\"24\" /> "
      "<input type=\"submit\" value=\"搜 索\" class=\"sbtn\" /></form></div>\r\n"
      "</div>\r\n"
      "<div class=\"nav\"><ul><li><a href=\"/\"><font color=\"#FFFFFF\">网站首页</font></a></li>");
  // One navigation entry per category 1..7, each linking to page 1 of that category's list and
  // named by Catalogue::CategoryName.
  for (int c = 1; c <= 7; ++c) {
    s += "<li><a href=\"/Book/ShowBookList.aspx?tclassid=" + std::to_string(c) +
         "&page=1\"><font color=\"#FFFFFF\">";
    s += Catalogue::CategoryName(c);
    s += "</font></a></li>";
  }
  // The last navigation entries, ending in the markup that the chrome promises as the last thing
  // before page content.
  s += Gbk(
      "<li><a href=\"/Book/ShowBookTop.aspx?id=1\"><font color=\"#FFFFFF\">排行榜</font></a></li>"
      "<li><a href=\"/Book/ShowBookOver.aspx?page=1\"><font color=\"#FFFFFF\">完成作品</font>"
      "</a></li></ul></div>\r\n");
  return s;
}

std::string PageFoot() {
  return Gbk(
      "<div class=\"footer\">\r\n"
      "<p><a href=\"/\">网站首页</a> | <a href=\"/Help/About.aspx\">关于我们</a> | "
      "<a href=\"/Help/Contact.aspx\">联系我们</a> | <a href=\"/Help/Copyright.aspx\">版权声明</a>"
      "</p>\r\n"
      "<p>本站所有小说均为网友上传，与本站立场无关。如有侵权，请联系我们删除。</p>\r\n"
      "<p>Copyright &copy; 2006-2026 Velto小说网 All Rights Reserved.</p>\r\n"
      "</div>\r\n</body>\r\n</html>\r\n");
}

std::string MessagePage(const std::string& answer, bool ok, const std::string& redirect) {
  std::string s = PageHead(Gbk("提示信息"));
  // The icon tells success from failure, and the answer text follows it inside the heading.
  s += "<div class=\"msgbox\">\r\n<h1><img src=\"/images/";
  s += ok ? "msg_ok.gif" : "msg_err.gif";
  s += "\" align=\"absmiddle\" />&nbsp;";
  s += answer;
  s += "</h1>\r\n";
  // With a redirect, the page shows a link and a script that loads it after 3000 ms; without one,
  // it offers only a link back through history.
  if (!redirect.empty()) {
    s += Gbk("<p>页面将在3秒后自动跳转，如果没有跳转请<a href=\"") + redirect +
         Gbk("\">点击这里</a>。</p>\r\n<script type=\"text/javascript\">setTimeout(function(){"
             "location.href='") +
         redirect + "';},3000);</script>\r\n";
  } else {
    s += Gbk("<p><a href=\"javascript:history.back();\">返回上一页</a></p>\r\n");
  }
  s += "</div>\r\n";
  s += PageFoot();
  return s;
}

std::string LoginFirstPage() {
  std::string s = PageHead(Gbk("会员登陆"));
  // The form posts the username and password to the login check, with CookieTime fixed at 0.
  s +=
      Gbk("<div class=\"msgbox\">\r\n"
          "<h1><img src=\"/images/msg_err.gif\" align=\"absmiddle\" />&nbsp;请先登陆!</h1>\r\n"
          "<form action=\"/User/LoginCheck.aspx\" method=\"post\">\r\n"
          "<p>用户名：<input type=\"text\" name=\"username\" /> 密码：<input type=\"password\" "
          "name=\"password\" /> <input type=\"hidden\" name=\"CookieTime\" value=\"0\" />"
          "<input type=\"submit\" name=\"UserLogin\" value=\"会员登陆\" /></p>\r\n"
          "</form>\r\n</div>\r\n");
  s += PageFoot();
  return s;
}

std::string MemberMenu() {
  // Only a fragment: callers place it inside a page, between PageHead and PageFoot.
  return Gbk(
      "<div class=\"usermenu fl\"><h3>会员中心</h3><ul>\r\n"
      "<li><a href=\"/User/index.aspx\">会员首页</a></li>\r\n"
      "<li><a href=\"/User/User_BookList.aspx?id=9\">我的书架</a></li>\r\n"
      "<li><a href=\"/User/User_Info.aspx\">修改资料</a></li>\r\n"
      "<li><a href=\"/User/Logout.aspx\">退出登陆</a></li>\r\n"
      "</ul></div>\r\n");
}

std::string InBookTitle(const Book& b) { return Gbk("《") + b.title + Gbk("》"); }

}  // namespace zorvik::demo
