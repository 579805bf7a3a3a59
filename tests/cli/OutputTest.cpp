// What zorvik-cli prints, byte for byte: table cells, JSON strings and records, and the site's
// markup as plain text; and the lists' names.
#include "Output.h"

#include <gtest/gtest.h>

#include <set>

#include "ListNames.h"

namespace zorvik::cli {
namespace {

TEST(Output, JsonStringsEscapeWhatJsonRequires) {
  const struct {
    const char* what;
    std::string text, json;
  } cases[] = {
      {"plain", "abc", "\"abc\""},
      {"quotes and backslashes", "say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
      {"line breaks and tabs", "a\nb\r\tc", "\"a\\nb\\r\\tc\""},
      {"backspace and form feed", "\b\f", "\"\\b\\f\""},
      {"other control characters", std::string("\x01\x1f\0", 3), "\"\\u0001\\u001f\\u0000\""},
      {"UTF-8 as it is", "旧符诀 é", "\"旧符诀 é\""},
      {"slashes and DEL stay", "</a>\x7f", "\"</a>\x7f\""},
      {"empty", "", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.what;
}

// A field whose third member is true is written unquoted in JSON. Table escapes tab, backslash and
// line breaks, so each row stays one line of tab-separated cells.
TEST(Output, RecordsAsTablesAndJson) {
  const std::vector<Record> rows = {
      {{"number", "1", true}, {"title", "第一章\t上"}},
      {{"number", "2", true}, {"title", "a\\b\nc"}},
  };
  EXPECT_EQ(Table(rows), "number\ttitle\n1\t第一章\\t上\n2\ta\\\\b\\nc\n");
  EXPECT_EQ(JsonArray(rows),
            "[{\"number\":1,\"title\":\"第一章\\t上\"},{\"number\":2,\"title\":\"a\\\\b\\nc\"}]");
  // With no rows, Table prints nothing, not even the header.
  EXPECT_EQ(Table({}), "");
  EXPECT_EQ(JsonArray({}), "[]");
  EXPECT_EQ(FieldTable({{"id", "7"}, {"intro", "x\ny"}}), "field\tvalue\nid\t7\nintro\tx\\ny\n");
  EXPECT_EQ(TableCell("\r"), "\\r");
}

// Text is cut at a tag that never closes, and blank lines and ideographic-space indents at the
// edges of lines are dropped.
TEST(Output, MarkupAsPlainText) {
  const struct {
    const char* what;
    std::string html, text;
  } cases[] = {
      {"paragraphs between double breaks",
       "&nbsp;&nbsp;&nbsp;&nbsp;春眠<br><br>&nbsp;&nbsp;&nbsp;&nbsp;夜来<br><br><br><br>",
       "春眠\n\n夜来"},
      {"single breaks keep lines together", "一<br />二<BR>三", "一\n二\n三"},
      {"paragraph and block tags break, others go", "<p>一</p><div>二<b>三</b></div>",
       "一\n\n二三"},
      {"entities", "&lt;a&gt; &amp; &quot;x&quot; &apos;&#65;&#x4e00;", "<a> & \"x\" 'A一"},
      {"unknown or broken entities stay", "&bogus; & &#xZZ; &#0;", "&bogus; & &#xZZ; &#0;"},
      {"blank lines collapse, ideographic indents go", "\r\n\r\n　　一\r\n\r\n\r\n　二　\n",
       "一\n\n二"},
      {"a tag cut off ends the text", "一<br>二<div", "一\n二"},
      {"nothing", "<br><br><br><br>", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PlainText(c.html), c.text) << c.what;
}

// FindList must give back the very entry held in ListNames(), whether it is asked by caption or by
// alias.
TEST(ListNames, EveryListByItsCaptionAndADistinctAlias) {
  std::set<std::string> aliases;
  for (const ListName& n : ListNames()) {
    EXPECT_FALSE(n.alias.empty()) << n.name;
    EXPECT_TRUE(aliases.insert(n.alias).second) << n.alias;
    EXPECT_EQ(FindList(n.name), &n);
    EXPECT_EQ(FindList(n.alias), &n);
  }
  EXPECT_EQ(ListNames().size(), catalog::CatalogLabels().size());
  // An alias is matched without regard to case, since "Top-Clicks" finds the same entry as its
  // caption.
  EXPECT_EQ(FindList("Top-Clicks"), FindList("点击总榜"));
  // Only whole captions or aliases match: an empty name, a trailing space, a part of a caption or
  // a prefix of an alias all give nullptr.
  for (const char* unknown : {"", "fantasy ", "玄幻", "top"}) EXPECT_EQ(FindList(unknown), nullptr);
}

}  // namespace
}  // namespace zorvik::cli
