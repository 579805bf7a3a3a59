/*
 * Checks the steps that turn a fetched chapter page into the text kept in the cache.
 * DropParagraphs removes the pieces that contain a word. CleanChapterText cuts the text out of a
 * page and runs such passes over it. ChapterPageLooksChanged tells a new layout from a cut-off
 * page, and FillTemplate puts a title and a text into a page template. ChapterPage builds pages
 * with the markers the cleaning relies on. Results are compared byte for byte, down to the
 * separator that each pass appends to every piece.
 */
#include "reader/ChapterText.h"

#include <gtest/gtest.h>

#include "SiteText.h"
#include "text/Gbk.h"
#include "text/Text.h"

namespace zorvik::reader {
namespace {

using test_text::G;

TEST(DropParagraphs, PiecesWithoutTheWordEachFollowedByTheSeparator) {
  struct Case {
    const char* what;
    std::string text, word, expected;
  };
  // Each kept piece is written followed by the separator, so even the empty text gives one
  // separator. The separator is found in any case, but it is written back as given. The word is
  // matched exactly, anywhere inside a piece.
  const Case cases[] = {
      {"the dropped paragraph goes with its separator",
       "A<br><br>" + G("本站Velto首发") + "<br><br>B", "Velto", "A<br><br>B<br><br>"},
      {"a capital separator cuts too and is written as given", "A<BR><Br>B", "Velto",
       "A<br><br>B<br><br>"},
      {"the word inside a longer word", "A<br><br>wwwhat<br><br>B", "www", "A<br><br>B<br><br>"},
      {"the word compares exactly", "A<br><br>VELTO<br><br>B", "Velto",
       "A<br><br>VELTO<br><br>B<br><br>"},
      {"an empty piece between separators stays bare", "A<br><br><br><br>B", "x",
       "A<br><br><br><br>B<br><br>"},
      {"a text ending in the separator keeps an empty last piece", "A<br><br>", "x",
       "A<br><br><br><br>"},
      {"the empty text", "", "x", "<br><br>"},
      {"a GBK character whose trail byte is the word's byte", G("丂") + "<br><br>B", "@",
       G("丂") + "<br><br>B<br><br>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DropParagraphs(c.text, "<br><br>", c.word), c.expected);
  }
  EXPECT_EQ(DropParagraphs("A<br>B", "", "x"), "A<br>B") << "an empty separator cuts nothing";
}

TEST(DropParagraphs, TwoPassesEndInTwoSeparators) {
  // The three-paragraph case: both passes together leave A, B and one more empty piece.
  const std::string once = DropParagraphs("A<br><br>Velto<br><br>B", "<br><br>", "Velto");
  EXPECT_EQ(once, "A<br><br>B<br><br>");
  // The second pass drops nothing, but the trailing separator of "once" leaves an empty last
  // piece. A, B and that empty piece each get a separator.
  EXPECT_EQ(DropParagraphs(once, "<br><br>", "www"), "A<br><br>B<br><br><br><br>");
}

// A chapter page cut down to the markers the reader reads.
std::string ChapterPage(const std::string& text) {
  // Cutting this page in half loses the foot div and the CommendDiv, which the cut-off tests below
  // rely on.
  return G("<html><h1>第一章</h1><div id=\"ad\"><script>ad()</script></div>") + text +
         "<div id=\"foot\">x</div><div class=\"CommendDiv\"></div></html>";
}

TEST(CleanChapterText, WatermarksStrayTagsAndPaddingGo) {
  const std::string text =
      G("&nbsp;&nbsp;春眠不觉晓<br><br>请记住Velto小说网<br><br>"
        "&nbsp;&nbsp;处处闻啼鸟</div><br><br>本站网址www.example.com"
        "<br><br>&nbsp;&nbsp;夜来风雨声  <br><br><br><br></div>");
  // Both watermark paragraphs go with their separators, the stray </div> tags go, and the spaces
  // before the last separator are trimmed.
  EXPECT_EQ(CleanChapterText(ChapterPage(text)),
            G("&nbsp;&nbsp;春眠不觉晓<br><br>&nbsp;&nbsp;处处闻啼鸟<br><br>"
              "&nbsp;&nbsp;夜来风雨声<br><br><br><br>"));
}

TEST(CleanChapterText, PagesWithoutTheTextGiveOnlyTheBreaks) {
  // Each pass appends its separator before cutting: even an empty page keeps two of them.
  for (const std::string& page :
       {std::string(), std::string("<html>404</html>"), G("<h1>x</h1><p>没有正文</p>")}) {
    EXPECT_EQ(CleanChapterText(page), "<br><br><br><br>") << page;
  }
  EXPECT_EQ(CleanChapterText(ChapterPage("")), "<br><br><br><br>");
}

TEST(CleanChapterText, BrokenMarkupCutsAtWhatIsThere) {
  const std::string page = ChapterPage(G("第一段<br><br>第二段"));
  const std::string cut = page.substr(0, page.size() / 2);  // no CommendDiv, no <div id=
  EXPECT_EQ(CleanChapterText(cut), "<br><br><br><br>");
}

TEST(ChapterPageLooksChanged, OnlyAWholePageWithoutTheTextsMarkers) {
  const std::string page = ChapterPage(G("第一段<br><br>第二段"));
  // Changed means a whole page without the text's markers. A cut-off page, an empty page and the
  // site's own message about a missing chapter are not taken as a change, although the last has a
  // heading and no text.
  const struct {
    const char* what;
    std::string page;
    bool changed;
  } cases[] = {
      {"the text between its markers", page, false},
      {"an empty text between them", ChapterPage(""), false},
      {"a whole page of another layout", G("<html><h2>第一章</h2><p>第一段</p></html>"), true},
      {"the heading without the text's own markers",
       G("<html><h1>第一章</h1><p>第一段</p><div class=\"CommendDiv\"></div></html>"), true},
      {"a page cut off before its end", page.substr(0, page.size() / 2), false},
      {"an empty page", "", false},
      {"the site's message that the chapter is gone",
       G("<html><h1><img align=\"absmiddle\" />&nbsp;对不起，该章节不存在!</h1></html>"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChapterPageLooksChanged(c.page), c.changed) << c.what;
  }
}

TEST(CleanChapterText, FiveMegabytesOfParagraphs) {
  std::string text;
  const std::string paragraph = G("&nbsp;&nbsp;白日依山尽，黄河入海流。") + "<br><br>";
  while (text.size() < 5 * 1024 * 1024) text += paragraph;
  // Every paragraph already ends in a separator and none holds a watermark, so nothing is dropped;
  // the extra 16 bytes are two 8-byte separators.
  const std::string clean = CleanChapterText(ChapterPage(text));
  EXPECT_EQ(clean.size(), text.size() + 16);  // one more separator from each pass
  // A stray closing tag in every paragraph: every removal goes on from the last one.
  std::string tagged = text::ReplaceAll(text, "<br><br>", "</div><br><br>");
  EXPECT_EQ(CleanChapterText(ChapterPage(tagged)), clean);
}

TEST(FillTemplate, TitleAndTextAtEveryMarker) {
  const std::string t =
      G("<title><!--章节名--></title><h1><!--章节名--></h1><div><!--正文开始--></div>");
  // Every title marker is replaced and removed; the text marker stays, and the text is inserted
  // right after it.
  EXPECT_EQ(FillTemplate(t, G("第一章"), "A<br><br>"),
            G("<title>第一章</title><h1>第一章</h1><div><!--正文开始-->A<br><br></div>"));
  EXPECT_EQ(FillTemplate("", G("第一章"), "A"), "") << "an empty template stays empty";
  EXPECT_EQ(FillTemplate("<p>no markers</p>", "t", "A"), "<p>no markers</p>");
}

}  // namespace
}  // namespace zorvik::reader
