/*
 * Builds every reply of the service host once in the constructor and stores it in files_ under its
 * lower-case path. Handle then only looks replies up, and File exposes a stored body to other
 * code. MakerPage wraps a title and body in the shared page frame, and AddPage stores such a page
 * under a path. serviceBase and siteBase are baked into the link files and hostVersion into the
 * update description and download page, so changing any of them needs a new ServiceHost. The root
 * path is not in files_; it is answered from home_ or advertising_, depending on its query.
 */
#include "ServiceHost.h"

#include "Http.h"
#include "text/Gbk.h"

namespace zorvik::demo {

using text::Gbk;

namespace {

// The title appears twice, in the window title with the studio suffix and as the page heading.
// Title and body are inserted without escaping, so callers pass text that is already HTML.
std::string MakerPage(const std::string& title, const std::string& body) {
  return Gbk("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
             "charset=gbk\" />\r\n<title>") +
         title +
         Gbk(" - Zorvik软件工作室</title>\r\n</head>\r\n<body>\r\n"
             "<div class=\"top\"><a href=\"/\">Zorvik软件工作室</a> | <a href=\"/archives/166\">"
             "关于</a> | <a href=\"/?pagewisp\">广告合作</a></div>\r\n<h2>") +
         title + "</h2>\r\n<div class=\"post\">\r\n" + body +
         Gbk("</div>\r\n<div class=\"footer\">Copyright &copy; 2026 Zorvik软件工作室</div>\r\n"
             "</body>\r\n</html>\r\n");
}

// Wraps a body as a 200 plain-text reply.
Reply Text(std::string body) { return Reply{200, kPlain, std::move(body), {}}; }

}  // namespace

ServiceHost::ServiceHost(const std::string& serviceBase, const std::string& siteBase,
                         const std::string& hostVersion) {
  // Keys must be lower case, because Handle looks up req.lowerPath.
  files_["/ad/pagewisp/gg1.txt"] =
      Text(Gbk("Zorvik小说阅读器V1.0正式发布，去掉弹窗广告，看书更清爽！"));
  files_["/ad/pagewisp/gg2.txt"] = Text(serviceBase + "/archives/170");
  // The three texts here pair by position with the three links in ad3.txt, so adding a text needs
  // a link in the same place; ad4.txt and ad5.txt pair the same way.
  files_["/ad/pagewisp/ad2.txt"] =
      Text(Gbk("Velto小说网，海量小说免费阅读|Zorvik小说阅读器V1.0发布，欢迎使用|"
               "文字广告位招租，联系Zorvik"));
  files_["/ad/pagewisp/ad3.txt"] =
      Text(siteBase + "/|" + serviceBase + "/archives/170|" + serviceBase + "/?pagewisp");
  files_["/ad/pagewisp/ad4.txt"] =
      Text(Gbk("看书累了？休息一下眼睛吧|右键设置书签，下次接着看|文字广告位招租，联系Zorvik"));
  files_["/ad/pagewisp/ad5.txt"] = Text(serviceBase + "/archives/171|" + serviceBase +
                                        "/archives/172|" + serviceBase + "/?pagewisp");

  files_["/ad/pagewisp/pagewisp.html"] =
      HtmlReply(Gbk("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                    "charset=gbk\" />\r\n"
                    "<title><!--章节名--> - Zorvik小说阅读器</title>\r\n"
                    "<style type=\"text/css\">\r\n"
                    "body{background:#F6F4EC;margin:0;padding:0;font-family:\"宋体\";}\r\n"
                    "h1{font-size:20px;text-align:center;color:#4A3C31;margin:18px 0 8px 0;}\r\n"
                    "#text{font-size:16px;line-height:180%;color:#222222;padding:8px 24px;}\r\n"
                    ".tip{font-size:12px;color:#999999;text-align:center;border-top:1px dashed "
                    "#CCCCCC;padding:8px;}\r\n"
                    "</style>\r\n</head>\r\n<body>\r\n"
                    "<h1><!--章节名--></h1>\r\n"
                    "<div id=\"text\"><!--正文开始--></div>\r\n"
                    "<div class=\"tip\">← 上一章 &nbsp;|&nbsp; 下一章 → &nbsp;&nbsp; "
                    "Zorvik小说阅读器，去掉弹窗，看书更清爽</div>\r\n"
                    "</body>\r\n</html>\r\n"));

  // Only the exact string "1.0" counts as the reader's own version. Any other value gets a name
  // with the version appended and the change notes.
  const bool same = hostVersion == "1.0";
  const std::string name =
      same ? Gbk("Zorvik小说阅读器 正式版") : Gbk("Zorvik小说阅读器 ") + hostVersion;
  const std::string notes =
      same ? Gbk("首个正式版本")
           : Gbk("1.书架和书签同步更稳定#HHF2.阅读页面支持更换背景#HHF3.修正若干问题");
  // Each attribute value passes through EscapeHtml before it is placed between quotes.
  files_["/ad/pagewisp/up/update.xml"] =
      Reply{200,
            kXml,
            Gbk("<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<最新版本>\r\n  <版本信息 版本号=\"") +
                EscapeHtml(hostVersion) + Gbk("\" 版本名称=\"") + EscapeHtml(name) +
                Gbk("\" 升级说明=\"") + EscapeHtml(notes) + Gbk("\" 下载地址=\"") +
                EscapeHtml(serviceBase + "/archives/download") + Gbk("\" />\r\n</最新版本>\r\n"),
            {}};

  AddPage("/archives/166", Gbk("关于Zorvik小说阅读器"),
          Gbk("<p>Zorvik小说阅读器是一款专为Velto小说网打造的免费阅读工具：分类浏览、排行榜、搜索、"
              "书架与书签，一个窗口全部搞定，没有弹窗广告。</p>\r\n"
              "<p>阅读时用左右方向键翻章，右键可以设置书签。</p>\r\n"
              "<p>意见与建议请发邮件至 zorvik@example.com。</p>\r\n"));
  AddPage(
      "/archives/170", Gbk("Zorvik小说阅读器V1.0正式发布"),
      Gbk("<p>经过两个月的测试，Zorvik小说阅读器V1.0今天正式发布。感谢各位书友的支持！</p>\r\n"));
  AddPage("/archives/171", Gbk("保护视力，从合理阅读开始"),
          Gbk("<p>每阅读四十分钟，请向远处眺望五分钟。</p>\r\n"));
  AddPage("/archives/172", Gbk("如何使用书签"),
          Gbk("<p>登陆会员后，在章节页面点击右键，选择“设置书签”即可。</p>\r\n"));
  AddPage("/archives/download", Gbk("下载Zorvik小说阅读器"),
          Gbk("<p>最新版本：") + EscapeHtml(hostVersion) +
              Gbk("</p>\r\n<p><a href=\"/down/ZorvikReader.zip\">点击下载</a></p>\r\n"));
  home_ = MakerPage(Gbk("Zorvik软件工作室"),
                    Gbk("<p>Zorvik小说阅读器 —— 去掉弹窗，看书更清爽。</p>\r\n"
                        "<p><a href=\"/archives/download\">下载</a> | <a href=\"/archives/166\">"
                        "关于</a></p>\r\n"));
  advertising_ =
      MakerPage(Gbk("文字广告位招租"),
                Gbk("<p>Zorvik小说阅读器的滚动文字广告位现已开放，每天数万书友可见。</p>\r\n"
                    "<p>价格优惠，欢迎联系：zorvik@example.com</p>\r\n"));
}

void ServiceHost::AddPage(const std::string& path, const std::string& title,
                          const std::string& body) {
  // A later call with the same path replaces the stored reply.
  files_[path] = HtmlReply(MakerPage(title, body));
}

// A missing path returns a function-local static empty string, so the reference stays valid for
// any caller.
const std::string& ServiceHost::File(const std::string& path) const {
  static const std::string kNone;
  auto it = files_.find(path);
  return it == files_.end() ? kNone : it->second.body;
}

Reply ServiceHost::Handle(const Request& req) const {
  auto it = files_.find(req.lowerPath);
  // Stored files are checked before the root handling below and are returned by value.
  if (it != files_.end()) return it->second;
  if (req.lowerPath == "/" || req.lowerPath == "/index.html") {
    // "/?pagewisp" is the advertising page the tickers link to.
    if (req.query.rfind("pagewisp", 0) == 0 || req.Has("pagewisp")) return HtmlReply(advertising_);
    return HtmlReply(home_);
  }
  // Unknown paths get the framed 404 page with status 404.
  return HtmlReply(MakerPage("404 Not Found", Gbk("<p>您访问的页面不存在。</p>\r\n")), 404);
}

}  // namespace zorvik::demo
