/*
 * Builds the demo site's book pages as GBK HTML replies from a Catalogue and Members: book page,
 * chapter list, chapter, TXT page, TXT file and cover. Each handler first looks the book up and
 * answers with the 404 message page when it is not there. Chapter ids encode the book id and the
 * chapter number, which ChapterNumber takes apart. The chapter list and chapter pages place
 * collectComment_, the watermarks and a stray closing tag at positions computed from the chapter
 * number, so the reader's parsing meets them on predictable chapters.
 */
#include "BookPages.h"

#include "Chrome.h"
#include "Covers.h"
#include "text/Gbk.h"

namespace zorvik::demo {

using text::Gbk;

namespace {

// The place of a chapter among a book's chapters, 0 when it is not one of them.
int ChapterNumber(const Book& b, long long chapterId) {
  // A chapter id is book id × 10000 + number: for book 123, 1230045 gives 45, valid only when 1 ≤
  // 45 ≤ chapterCount.
  if (chapterId / 10000 != b.id) return 0;
  int n = static_cast<int>(chapterId % 10000);
  return n >= 1 && n <= b.chapterCount ? n : 0;
}

}  // namespace

const std::string& BookPages::SiteWatermark() {
  return Gbk("本书首发Velto小说网，请记住本站，支持作者请到Velto小说网阅读最新章节！");
}
const std::string& BookPages::AddressWatermark() {
  return Gbk("手机用户请浏览 wap.veltoxs.com 阅读，最新最快的章节尽在 www.veltoxs.com");
}
const std::string& BookPages::BothWatermark() {
  return Gbk("（Velto小说网 www.veltoxs.com 网友手打，文字版首发）");
}

BookPages::BookPages(const Catalogue& catalogue, const Members& members, std::string collectComment)
    : catalogue_(catalogue), members_(members), collectComment_(std::move(collectComment)) {}

Reply BookPages::NoSuchBook() const {
  return HtmlReply(MessagePage(Gbk("对不起，该书不存在或已被删除!"), false), 404);
}

// last, when not empty, is appended as a fourth, unlinked step after the book title; the category
// link always points at its first page.
std::string BookPages::Breadcrumb(const Book& b, const std::string& last) const {
  return Gbk("<div class=\"booknav\">您的位置：<a href=\"/\">Velto小说网</a> &gt; "
             "<a href=\"/Book/ShowBookList.aspx?tclassid=") +
         std::to_string(b.category) + "&page=1\">" + Catalogue::CategoryName(b.category) +
         "</a> &gt; <a href=\"/Book/" + std::to_string(b.id) + "/Index.aspx\">" + b.title + "</a>" +
         (last.empty() ? std::string() : " &gt; " + last) + "</div>\r\n";
}

Reply BookPages::BookPage(int bookId, const std::string& siteBase) const {
  const Book* found = catalogue_.Find(bookId);
  if (!found) return NoSuchBook();
  const Book& b = *found;
  const std::string id = std::to_string(b.id);
  const std::string latest = catalogue_.ChapterTitle(b, b.chapterCount);
  // Renders one statistic as a label item and a value item; the class defaults to "li11" and is
  // overridden once, for the day's recommendations.
  const auto li = [](const char* label, long long v, const char* cls = "li11") {
    return "<li class=\"" + std::string(cls) + "\">" + Gbk(label) +
           "</li><li class=\"li12\">&nbsp;" + std::to_string(v) + "</li>";
  };

  std::string s = PageHead(b.title + Gbk("最新章节,") + b.title + Gbk("全文阅读"));
  s.reserve(12000);
  s += Breadcrumb(b, {});
  s += Gbk("<div class=\"booktool\"><ul><li><a href=\"") + Catalogue::ChapterFolder(b) +
       Gbk("\">章节目录</a>&nbsp;</li><li><a href=\"/Book/") + id +
       Gbk("/txt.aspx\">TXT下载</a>&nbsp;</li><li><a href=\"javascript:window.external."
           "AddFavorite(location.href,document.title)\">IE收藏本书</a>&nbsp;</li></ul></div>\r\n");
  s += "<div class=\"bookinfo\">\r\n";
  s += "<div class=\"bookimg fl\"><img class=\"img\" src=\"" + Catalogue::CoverPath(b) +
       "\" alt=\"" + b.title + "\" width=\"105\" height=\"130\" /></div>\r\n";
  s += "<div class=\"bookdata fl\">\r\n<h2>" + b.title +
       Gbk("</h2><span>作者：<a href=\"/Author/") + std::to_string(b.authorId + 1) + ".aspx\">" +
       b.author + "</a></span>\r\n";
  s += "<ul>" + li("总点击数", b.clicks) + li("本周点击", b.weekClicks) +
       li("本月点击", b.monthClicks) + "</ul>\r\n";
  s += "<ul>" + li("完成字数", b.words) + li("总收藏数", b.collections) +
       li("本日点击", b.dayClicks) + "</ul>\r\n";
  const long long votes = members_.VotesFor(b.id);
  // The members' votes for the book are added to all three recommendation counts, so a vote shows
  // in the total, the day and the month at once.
  s += "<ul>" + li("总推荐数", b.recommends + votes) +
       li("本日推荐", b.dayRecommends + votes, "li11 li13") +
       li("本月推荐", b.monthRecommends + votes) + "</ul>\r\n";
  s += "</div>\r\n";
  s += b.completed ? Gbk("<div class=\"bookover fl\"><img src=\"/images/wanben.gif\" "
                         "alt=\"已完本\" /></div>\r\n")
                   : Gbk("<div class=\"booktext fl\"><img src=\"/images/lianzai.gif\" "
                         "alt=\"连载中\" /></div>\r\n");
  s += "</div>\r\n";
  s += Gbk("<div class=\"booklast\"><ul><li class=\"lil\">[最新章节更新]&nbsp;&nbsp;"
           "<font class=\"f14\"><a href=\"") +
       Catalogue::ChapterPath(b, b.chapterCount) + "\" target=\"_blank\"><font color=\"#ff0000\">" +
       latest + Gbk("&nbsp;&nbsp;更新时间:") + Catalogue::UpdateTimeFull(b) +
       "</font></a></font></li></ul></div>\r\n";
  // This link is absolute, built on siteBase, while the page's other links are site-relative.
  s += "<div class=\"bookread\"><ul><li class=\"lii\"><img src=\"/images/read.gif\" "
       "align=\"absmiddle\" />&nbsp;<a href=\"" +
       siteBase + Catalogue::ChapterFolder(b) +
       Gbk("\"><font color=\"#FF0000\">点击阅读</font></a></li>"
           "<li class=\"lij\"><a href=\"/User/BS") +
       id + Gbk(".aspx\">放入书架</a></li><li class=\"lij\"><a href=\"/User/BR") + id +
       Gbk(".aspx\">推荐本书</a></li><li class=\"lij\"><a href=\"/Book/") + id +
       Gbk("/txt.aspx\">TXT下载</a></li></ul></div>\r\n");
  // The introduction is inserted between the two HTML comments unescaped, as stored in the
  // catalogue.
  s += Gbk("<div class=\"bookintro\"><h3>内容简介</h3>\r\n<!--简介开始-->") + b.intro +
       Gbk("<!--简介结束-->\r\n</div>\r\n");
  s += PageFoot();
  return HtmlReply(std::move(s));
}

Reply BookPages::ChapterList(int bookId) const {
  const Book* found = catalogue_.Find(bookId);
  if (!found) return NoSuchBook();
  const Book& b = *found;
  std::string s = PageHead(b.title + Gbk("最新章节列表"));
  // Capacity is a guess of about 110 bytes per chapter line; it only saves reallocations.
  s.reserve(4000 + static_cast<size_t>(b.chapterCount) * 110);
  s += Breadcrumb(b, Gbk("章节列表"));
  s += "<div class=\"chapterlist\">\r\n<div class=\"ctitle\"><h2>" + b.title +
       Gbk("</h2><span>作者：") + b.author + "</span></div>\r\n";
  s += Gbk("<p class=\"tip\">") + InBookTitle(b) + Gbk("最新章节由网友提供，") + InBookTitle(b) +
       Gbk("情节跌宕起伏、扣人心弦，Velto小说网免费提供") + InBookTitle(b) +
       Gbk("全文阅读，请向你的朋友推荐！</p>\r\n<dl>\r\n");
  // The comment appears once right after <dl> and again inside some chapter entries below.
  s += collectComment_ + "\r\n";
  for (int n = 1; n <= b.chapterCount; ++n) {
    // A volume heading opens every 100 chapters: chapter 1 starts volume 1, 101 starts volume 2,
    // and 201 starts volume 3.
    if (n % 100 == 1) {
      s += Gbk("<dt>") + InBookTitle(b) + Gbk(" 第") + std::to_string(n / 100 + 1) +
           Gbk("卷</dt>\r\n");
    }
    const std::string title = catalogue_.ChapterTitle(b, n);
    s += "<dd><a href=\"" + std::to_string(Catalogue::ChapterId(b, n)) + ".shtml\" title=\"" +
         title + "\">" + title + "</a>";
    // Collectors' scrapers trip over the comment; the reader removes it first.
    if (n % 9 == 4) s += collectComment_;
    s += "</dd>\r\n";
  }
  s +=
      Gbk("<dt>请您记住Velto小说网的最新网址：www.veltoxs.com，方便下次阅读。</dt>\r\n</dl>\r\n</"
          "div>\r\n");
  s += PageFoot();
  return HtmlReply(std::move(s));
}

Reply BookPages::Chapter(int bookId, long long chapterId) const {
  const Book* found = catalogue_.Find(bookId);
  if (!found) return NoSuchBook();
  const Book& b = *found;
  const int n = ChapterNumber(b, chapterId);
  if (!n) return HtmlReply(MessagePage(Gbk("对不起，该章节不存在!"), false), 404);
  const std::string title = catalogue_.ChapterTitle(b, n);
  const auto paragraphs = catalogue_.ChapterParagraphs(b, n);

  // The paragraphs in page order, the site's watermarks among them.
  std::vector<std::string> pieces;
  // siteAt is 2, 3 or 4, and addressAt is the last paragraph. For an empty list the subtraction
  // wraps around, but the loop never runs, so no watermark is placed. Example: n = 5 with 8
  // paragraphs puts the site watermark before paragraph 4 and the address watermark before
  // paragraph 7.
  const size_t siteAt = 2 + n % 3, addressAt = paragraphs.size() - 1;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    // A chapter with fewer than siteAt + 1 paragraphs gets no site watermark; when siteAt equals
    // addressAt, the site watermark comes first.
    if (i == siteAt) pieces.push_back(SiteWatermark());
    if (i == addressAt) {
      pieces.push_back(AddressWatermark());
      // Even chapters add the third watermark right after the address one.
      if (n % 2 == 0) pieces.push_back(BothWatermark());
    }
    pieces.push_back(paragraphs[i]);
  }
  std::string text;
  for (size_t k = 0; k < pieces.size(); ++k) {
    // Pieces are joined by double <br> and each starts with four non-breaking spaces, so the
    // watermarks look like ordinary paragraphs.
    if (k) text += "<br><br>";
    // Some chapters carry a stray closing tag left over from the site's ad blocks.
    if (k == 6 && n % 4 == 0) text += "</div>";
    text += "&nbsp;&nbsp;&nbsp;&nbsp;" + pieces[k];
  }
  // This </div> closes the content div opened before the text.
  text += "  <br><br><br><br></div>";

  // At either end the link goes to "./", the chapter list, instead of a chapter.
  const std::string prev = n > 1 ? std::to_string(Catalogue::ChapterId(b, n - 1)) + ".shtml" : "./";
  const std::string next =
      n < b.chapterCount ? std::to_string(Catalogue::ChapterId(b, n + 1)) + ".shtml" : "./";
  std::string s = PageHead(title + "_" + b.title);
  s.reserve(text.size() + 6000);
  s += Breadcrumb(b, title);
  s += "<div id=\"chapter\">\r\n<div class=\"chaptertitle\"><h1>" + title + "</h1></div>\r\n";
  s += Gbk("<div class=\"chapterinfo\">书名：<a href=\"/Book/") + std::to_string(b.id) +
       "/Index.aspx\">" + b.title + Gbk("</a>&nbsp;&nbsp;作者：") + b.author +
       Gbk("&nbsp;&nbsp;更新时间：") + Catalogue::UpdateTimeFull(b) + "</div>\r\n";
  s += "<div id=\"content\"><div class=\"adtop\"><script type=\"text/javascript\">"
       "ShowAd(\"chaptertop\");</script></div>";
  s += text;
  s += Gbk("<div id=\"pagelink\"><a href=\"") + prev +
       Gbk("\">上一章</a> | <a href=\"./\">返回目录</a> | "
           "<a href=\"") +
       next + Gbk("\">下一章</a></div>\r\n</div>\r\n");
  s += Gbk("<div id=\"CommendDiv\"><h3>看过本书的人还在看</h3><ul>");
  for (int k = 1; k <= 5; ++k) {
    // Up to five books with the following ids are recommended; the first id with no book ends the
    // list.
    const Book* other = catalogue_.Find(b.id + k);
    if (!other) break;
    s += "<li><a href=\"/Book/" + std::to_string(other->id) + "/Index.aspx\">" + other->title +
         "</a></li>";
  }
  s += "</ul></div>\r\n";
  s += PageFoot();
  return HtmlReply(std::move(s));
}

Reply BookPages::TxtPage(int bookId) const {
  const Book* found = catalogue_.Find(bookId);
  if (!found) return NoSuchBook();
  const Book& b = *found;
  const std::string id = std::to_string(b.id);
  std::string s = PageHead(b.title + Gbk("TXT全集下载"));
  s += Breadcrumb(b, Gbk("TXT下载"));
  s += "<div class=\"txtdown\">\r\n<h2>" + InBookTitle(b) + Gbk("TXT全集下载</h2>\r\n<ul>");
  s += Gbk("<li>作者：") + b.author + "</li>";
  s += Gbk("<li>分类：") + Catalogue::CategoryName(b.category) + "</li>";
  s += Gbk("<li>状态：") + (b.completed ? Gbk("已完本") : Gbk("连载中")) + "</li>";
  s += Gbk("<li>字数：") + std::to_string(b.words) + "</li>";
  s += Gbk("<li>更新时间：") + Catalogue::UpdateTimeFull(b) + "</li></ul>\r\n";
  s += Gbk("<p class=\"down\"><a href=\"/Down/Txt/") + id + Gbk(".txt\">TXT全集下载（") + id +
       Gbk(".txt）</a></p>\r\n<p class=\"tip\">温馨提示：本书TXT由网友整理上传，仅供试读，"
           "请在下载后24小时内删除。喜欢本书请支持正版！</p>\r\n</div>\r\n");
  s += PageFoot();
  return HtmlReply(std::move(s));
}

Reply BookPages::TxtFile(int bookId) const {
  const Book* found = catalogue_.Find(bookId);
  if (!found) return NoSuchBook();
  const Book& b = *found;
  std::string s = InBookTitle(b) + "\r\n" + Gbk("作者：") + b.author + "\r\n\r\n";
  for (int n = 1; n <= b.chapterCount; ++n) {
    s += catalogue_.ChapterTitle(b, n) + "\r\n\r\n";
    // Each paragraph gets the site's indent and CRLF endings, and each chapter title is followed
    // by a blank line.
    for (const std::string& p : catalogue_.ChapterParagraphs(b, n)) s += Gbk("　　") + p + "\r\n";
    s += "\r\n";
  }
  Reply r{200, kPlain, std::move(s), {}};
  // The attachment header names the file after the book id, e.g. 123.txt.
  r.headers.emplace_back("Content-Disposition",
                         "attachment; filename=" + std::to_string(b.id) + ".txt");
  return r;
}

Reply BookPages::Cover(int bookId, const std::string& extension) const {
  const Book* b = catalogue_.Find(bookId);
  // Indexed by the CoverKind value, so this order has to match the enum's order of kJpeg, kGif and
  // kBmp.
  static const char* const kExt[] = {"jpg", "gif", "bmp"};
  // A request with the wrong extension for the book's cover gets the page-not-found message, not
  // the no-such-book one.
  if (!b || extension != kExt[static_cast<int>(b->cover)]) {
    return HtmlReply(MessagePage(Gbk("对不起，您访问的页面不存在!"), false), 404);
  }
  switch (b->cover) {
    case CoverKind::kJpeg:
      return Reply{200, "image/jpeg", CoverJpeg(b->seed), {}};
    case CoverKind::kGif:
      return Reply{200, "image/gif", CoverGif(b->seed), {}};
    case CoverKind::kBmp:
      return Reply{200, "image/bmp", CoverBmp(b->seed), {}};
  }
  // Reached only for a cover value outside the three handled kinds.
  return NoSuchBook();
}

}  // namespace zorvik::demo
