/*
 * Checks the book export in its three kinds, UTF-8 text, GBK text and EPUB, made from chapter text
 * files in a temporary folder. MarkupLines is tested on its own, as the step that turns the site's
 * markup into plain lines. The other tests call ExportBookTo and read the result back: text files
 * byte for byte, and EPUB archives through unzip and the epubcheck checker run as child processes.
 * BookFolder and PoemBook build the books, and ChapterText adds bulk random text. The failure
 * tests spoil an export with a file size limit, an unreadable chapter or a progress callback that
 * stops, and each time expect the old file untouched.
 */
#include "reader/Export.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "TestFiles.h"
#include "text/Gbk.h"

namespace zorvik::reader {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Books hold GBK text, so every UTF-8 literal that goes into one passes through here.
std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }

using test_files::ReadFile;

// Binary mode, so GBK bytes and CRLF pairs are written as they are.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// status stays -1 when the command could not be started or did not exit normally.
struct Ran {
  int status = -1;
  std::string output;  // standard output and error
};

// The command runs through the shell with standard error joined into the output. The status is the
// exit code, or -1 for a killed process or a failed popen.
Ran RunCommand(const std::string& command) {
  Ran run;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    run.output.append(buffer, n);
  }
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Wraps the path in single quotes so that spaces in it reach the shell as part of one argument.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// An entry of an archive, as unzip gives it.
std::string Entry(const fs::path& epub, const std::string& name) {
  // unzip -p prints the entry's bytes to standard output; any message from unzip would be appended
  // to them.
  return RunCommand(std::string(ZORVIK_UNZIP) + " -p " + Quoted(epub) + " '" + name + "'").output;
}

// The archive's entries in their order.
std::vector<std::string> EntryNames(const fs::path& epub) {
  // unzip -Z1 lists one entry name per line, in the archive's order.
  std::istringstream list(RunCommand(std::string(ZORVIK_UNZIP) + " -Z1 " + Quoted(epub)).output);
  std::vector<std::string> names;
  for (std::string line; std::getline(list, line);) names.push_back(line);
  return names;
}

// ZORVIK_EXPORT_FIXTURES comes from the build as the folder of the sample cover images.
std::string Cover(const char* name) { return ReadFile(fs::path(ZORVIK_EXPORT_FIXTURES) / name); }

// Chinese text of about `bytes` GBK bytes in the site's markup, different for every seed: the
// level-one characters in random order, paragraphs of 60 to 300 bytes.
std::string ChapterText(unsigned seed, std::size_t bytes) {
  // The generator is seeded, so the same seed always gives the same text. Each character is a lead
  // byte and a trail byte from these ranges, and 30 to 150 characters make 60 to 300 bytes per
  // paragraph.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> lead(0xB0, 0xD7), trail(0xA1, 0xF9), length(30, 150);
  std::string text;
  // The loop stops at the first paragraph that reaches the size, so the text can pass `bytes` by
  // up to one paragraph before the final separator.
  while (text.size() < bytes) {
    text += "&nbsp;&nbsp;&nbsp;&nbsp;";
    for (int n = length(random); n > 0; --n) {
      text += static_cast<char>(lead(random));
      text += static_cast<char>(trail(random));
    }
    text += "<br><br>";
  }
  return text + "<br><br>";
}

// A book whose chapter texts lie in a folder of the test's; chapters without text have no file.
class BookFolder {
 public:
  // The chapters subfolder sits beside where export files are written, and the ExportFile tests
  // expect it among the folder's names.
  BookFolder() { fs::create_directory(folder / "chapters"); }

  void AddChapter(const std::string& titleUtf8, const std::optional<std::string>& gbkText) {
    // Files are numbered by position from 1. A chapter without text still records its path, but no
    // file is written there, so the export reports it as missing.
    const fs::path file = folder / "chapters" / (std::to_string(book.chapters.size() + 1) + ".txt");
    if (gbkText) WriteFile(file, *gbkText);
    book.chapters.push_back({G(titleUtf8), file});
  }

  // temp must be declared before folder, because folder is initialized from temp.Path() in
  // declaration order.
  TempFolder temp;
  const fs::path folder{temp.Path()};
  ExportBook book;
};

// The poems' book: three chapters, the second missing, markup of every kind the site writes.
void PoemBook(BookFolder& b) {
  // The second chapter has no file, and the third has a single <br> inside a paragraph as well as
  // &lt; and &gt; entities.
  b.book.id = "1024";
  b.book.title = G("静夜思集");
  b.book.author = G("李白");
  b.book.introduction =
      G("&nbsp;&nbsp;&nbsp;&nbsp;唐诗三首。<br><br>&nbsp;&nbsp;&nbsp;&nbsp;每首一章。");
  b.AddChapter("第一章 静夜思",
               G("&nbsp;&nbsp;&nbsp;&nbsp;床前明月光，<br><br>&nbsp;&nbsp;&nbsp;&nbsp;疑是地上霜。"
                 "<br><br><br><br>"));
  b.AddChapter("第二章 春晓", std::nullopt);
  b.AddChapter("第三章 登鹳雀楼",
               G("&nbsp;&nbsp;&nbsp;&nbsp;白日依山尽，<br>黄河入海流。<br><br>&nbsp;&nbsp;&nbsp;"
                 "&nbsp;欲穷千里目，&lt;更上&gt;一层楼。<br><br><br><br>"));
}

// Only names the formats for SCOPED_TRACE messages.
const char* FormatName(ExportFormat format) {
  switch (format) {
    case ExportFormat::kTxtUtf8:
      return "txt-utf8";
    case ExportFormat::kTxtGbk:
      return "txt-gbk";
    case ExportFormat::kEpub:
      return "epub";
  }
  // Reached only by a value outside the three listed, which a cast could produce.
  return "?";
}

const char* FileName(ExportFormat format) {
  return format == ExportFormat::kEpub ? "book.epub" : "book.txt";
}

constexpr ExportFormat kFormats[] = {ExportFormat::kTxtUtf8, ExportFormat::kTxtGbk,
                                     ExportFormat::kEpub};

TEST(MarkupLines, TheSiteMarkupAsPlainLines) {
  struct Case {
    const char* what;
    std::string markup;  // UTF-8, given to MarkupLines in GBK
    std::vector<std::string> lines;
  };
  // In the first case: &nbsp; becomes a space, <br><br> leaves a blank line between paragraphs,
  // and the trailing breaks leave no blank lines at the end.
  const Case cases[] = {
      {"paragraphs of the site, indented by spaces",
       "&nbsp;&nbsp;&nbsp;&nbsp;春眠不觉晓<br><br>&nbsp;&nbsp;&nbsp;&nbsp;处处闻啼鸟<br><br><br><"
       "br>",
       {"    春眠不觉晓", "", "    处处闻啼鸟"}},
      {"one break ends a line", "夜来<br>风雨声", {"夜来", "风雨声"}},
      {"breaks in capitals and closed", "一<BR/>二<br />三<Br>四", {"一", "二", "三", "四"}},
      {"entities decoded", "&lt;b&gt; &amp; &quot;引&quot; &apos;x&apos;", {"<b> & \"引\" 'x'"}},
      {"numeric entities", "&#20013;&#x6587;&#X41;&#160;z", {"中文A z"}},
      {"numbers that are no text go", "a&#0;b&#x1F;c&#xD800;d&#x110000;e&#65535;f", {"abcdef"}},
      {"wide entities", "&emsp;&emsp;段&hellip;&mdash;&ldquo;&rdquo;", {"\u3000\u3000段…—“”"}},
      {"an ampersand that starts no entity stays", "AT&T &nosuch; & 3&4", {"AT&T &nosuch; & 3&4"}},
      {"other tags go", "<b>粗</b><font color=\"red\">红</font><img src=\"x.gif\">", {"粗红"}},
      {"a quoted > inside a tag", "<a title=\"x>y\">链</a>接", {"链接"}},
      {"paragraph tags", "<p>一</p><p>二</p>", {"一", "", "二"}},
      {"block tags end a line", "一<div>二</div>三", {"一", "二", "三"}},
      {"script and style content go",
       "前<script>var a = '<br>';</script><STYLE>p{}</STYLE>后",
       {"前后"}},
      {"a comment goes", "a<!-- <br> -->b", {"ab"}},
      {"a < that starts no tag stays", "1 < 2 <3 <", {"1 < 2 <3 <"}},
      {"the source's line ends and control bytes go", "一\r\n二\x01\x7F三\t四", {"一二三\t四"}},
      {"spaces at line ends and blank runs",
       "一  <br>  <br><br>&nbsp;<br>二<br>",
       {"一", "", "二"}},
      {"a cleaned empty chapter", "<br><br><br><br>", {}},
      {"the empty text", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MarkupLines(G(c.markup)), c.lines);
  }
  // A lone 0x81 starts a two-byte GBK character but has no second byte, so it decodes to U+FFFD,
  // whose UTF-8 form is EF BF BD.
  EXPECT_EQ(MarkupLines("\x81"), std::vector<std::string>{"\xEF\xBF\xBD"})
      << "a byte that is no GBK character";
}

// Every line ends in CRLF, the last one too, as the text export writes it.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(ExportText, ReadBackInEitherEncoding) {
  // Title, author line, then the introduction under its heading. Two blank lines come before each
  // chapter, and one comes after its title. The missing chapter gets a placeholder line, and the
  // line after a single <br> keeps no indent.
  const std::string expected = Lines({
      "静夜思集",
      "作者：李白",
      "",
      "内容简介",
      "    唐诗三首。",
      "",
      "    每首一章。",
      "",
      "",
      "第一章 静夜思",
      "",
      "    床前明月光，",
      "",
      "    疑是地上霜。",
      "",
      "",
      "第二章 春晓",
      "",
      "（本章缺失）",
      "",
      "",
      "第三章 登鹳雀楼",
      "",
      "    白日依山尽，",
      "黄河入海流。",
      "",
      "    欲穷千里目，<更上>一层楼。",
  });
  struct Case {
    ExportFormat format;
    std::string bytes;  // the whole file
  };
  const Case cases[] = {
      {ExportFormat::kTxtUtf8, "\xEF\xBB\xBF" + expected},
      {ExportFormat::kTxtGbk, G(expected)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatName(c.format));
    BookFolder b;
    PoemBook(b);
    const fs::path out = b.folder / FileName(c.format);
    const ExportResult result = ExportBookTo(b.book, c.format, out);
    ASSERT_TRUE(result.ok) << text::GbkToUtf8(result.error);
    // missing lists the titles of chapters whose text file does not exist.
    EXPECT_EQ(result.missing, std::vector<std::string>{G("第二章 春晓")});
    const std::string bytes = ReadFile(out);
    EXPECT_EQ(bytes, c.bytes);
    if (c.format == ExportFormat::kTxtGbk) {
      EXPECT_EQ(text::GbkToUtf8(bytes), expected) << "GBK text decodes to the same lines";
    }
  }
}

TEST(ExportText, TitlesStayOneLineWithoutControlBytes) {
  BookFolder b;
  // Expected: "<书>  名". The leading tab, the trailing space and the 0x01 go. CR and LF each become
  // a space, which gives two. The angle brackets stay literal in text.
  b.book.title = G("\t<书>\r\n名 ") + "\x01";
  b.book.author = "\x1B";       // nothing left: no author line
  b.AddChapter("", G("正文"));  // no title: the chapter's number
  // An empty path and no file make this chapter missing. Its LF becomes a space and the 0x7F goes,
  // which gives "第二章 续".
  b.book.chapters.push_back({G("第二章\n续") + "\x7F", {}});
  const fs::path out = b.folder / "book.txt";
  ASSERT_TRUE(ExportBookTo(b.book, ExportFormat::kTxtUtf8, out).ok);
  EXPECT_EQ(ReadFile(out), "\xEF\xBB\xBF" + Lines({"<书>  名", "", "", "第1章", "", "正文", "", "",
                                                   "第二章 续", "", "（本章缺失）"}));
}

// The archive's first local header: "mimetype", stored, no extra field, then its content.
TEST(ExportEpub, MimetypeFirstAndStored) {
  BookFolder b;
  PoemBook(b);
  const fs::path out = b.folder / "book.epub";
  ASSERT_TRUE(ExportBookTo(b.book, ExportFormat::kEpub, out).ok);
  const std::string bytes = ReadFile(out);
  ASSERT_GT(bytes.size(), 58u);
  // ZIP header fields are little-endian, so a 16-bit value is the first byte plus the second
  // shifted by 8.
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
  };
  EXPECT_EQ(bytes.substr(0, 4), "PK\x03\x04");
  EXPECT_EQ(u16(8), 0) << "compression method: stored";
  EXPECT_EQ(u16(26), 8) << "name length";
  EXPECT_EQ(u16(28), 0) << "extra field length";
  // The name starts at offset 30, after the 30-byte local header. Its 8 bytes plus the 20-byte
  // media type make the 28 bytes here, and the 58 checked above.
  EXPECT_EQ(bytes.substr(30, 28), "mimetypeapplication/epub+zip");
  // unzip -tq tests every entry of the archive and exits with 0 only when all are sound.
  EXPECT_EQ(RunCommand(std::string(ZORVIK_UNZIP) + " -tq " + Quoted(out)).status, 0);
}

TEST(ExportEpub, TheBooksFilesAndTheirContent) {
  BookFolder b;
  PoemBook(b);
  // The id is percent-encoded from its UTF-8 form in the identifier: the space becomes %20, the
  // slash %2F, and the Chinese character its three bytes.
  b.book.id = G("12 34/五");
  b.book.cover = Cover("cover.png");
  const fs::path out = b.folder / "book.epub";
  const ExportResult result = ExportBookTo(b.book, ExportFormat::kEpub, out);
  ASSERT_TRUE(result.ok) << text::GbkToUtf8(result.error);
  EXPECT_EQ(result.missing, std::vector<std::string>{G("第二章 春晓")});

  // mimetype comes first, then the container, package, style sheet, cover, title page, two tables
  // of contents, and the chapters with five-digit numbers.
  EXPECT_EQ(EntryNames(out),
            (std::vector<std::string>{"mimetype", "META-INF/container.xml", "OEBPS/content.opf",
                                      "OEBPS/style.css", "OEBPS/cover.png", "OEBPS/title.xhtml",
                                      "OEBPS/nav.xhtml", "OEBPS/toc.ncx", "OEBPS/text/c00001.xhtml",
                                      "OEBPS/text/c00002.xhtml", "OEBPS/text/c00003.xhtml"}));
  EXPECT_EQ(Entry(out, "OEBPS/cover.png"), b.book.cover);

  const std::string opf = Entry(out, "OEBPS/content.opf");
  // The modified date is checked only for its leading "20", since it holds the time of export. In
  // the description, the introduction's &nbsp; indents are dropped and its paragraphs are joined
  // by a newline.
  for (const char* part :
       {"<dc:identifier id=\"book-id\">urn:zorvik:book:12%2034%2F%E4%BA%94</dc:identifier>",
        "<dc:title>静夜思集</dc:title>", "<dc:creator>李白</dc:creator>",
        "<dc:language>zh</dc:language>", "<dc:description>唐诗三首。\n每首一章。</dc:description>",
        "<meta property=\"dcterms:modified\">20",
        "href=\"cover.png\" media-type=\"image/png\" properties=\"cover-image\"",
        "properties=\"nav\"",
        "<itemref idref=\"title-page\"/>\n<itemref idref=\"c1\"/>\n<itemref idref=\"c2\"/>\n"
        "<itemref idref=\"c3\"/>\n</spine>"}) {
    EXPECT_NE(opf.find(part), std::string::npos) << part << "\n" << opf;
  }

  const std::string nav = Entry(out, "OEBPS/nav.xhtml");
  EXPECT_NE(nav.find("<nav epub:type=\"toc\" id=\"toc\">"), std::string::npos) << nav;
  EXPECT_NE(nav.find("<li><a href=\"title.xhtml\">静夜思集</a></li>\n"
                     "<li><a href=\"text/c00001.xhtml\">第一章 静夜思</a></li>\n"
                     "<li><a href=\"text/c00002.xhtml\">第二章 春晓</a></li>\n"
                     "<li><a href=\"text/c00003.xhtml\">第三章 登鹳雀楼</a></li>\n"),
            std::string::npos)
      << nav;
  EXPECT_NE(Entry(out, "OEBPS/toc.ncx").find("<meta name=\"dtb:uid\" content=\"urn:zorvik:book:12"),
            std::string::npos);

  const std::string title = Entry(out, "OEBPS/title.xhtml");
  EXPECT_NE(title.find("<img src=\"cover.png\" alt=\"封面\"/>"), std::string::npos) << title;
  EXPECT_NE(title.find("<p class=\"author\">作者：李白</p>\n<h2>内容简介</h2>\n<p>唐诗三首。</p>\n"
                       "<p>每首一章。</p>"),
            std::string::npos)
      << title;

  const std::string first = Entry(out, "OEBPS/text/c00001.xhtml");
  EXPECT_NE(first.find("<title>第一章 静夜思</title>"), std::string::npos) << first;
  // Indents go and every line becomes its own paragraph.
  EXPECT_NE(first.find("<h2>第一章 静夜思</h2>\n<p>床前明月光，</p>\n<p>疑是地上霜。</p>\n</body>"),
            std::string::npos)
      << first;
  EXPECT_NE(Entry(out, "OEBPS/text/c00002.xhtml")
                .find("<h2>第二章 春晓</h2>\n<p class=\"missing\">（本章缺失）</p>"),
            std::string::npos);
  // The single <br> also starts a new paragraph here, and the decoded angle brackets are escaped
  // again for XHTML.
  EXPECT_NE(
      Entry(out, "OEBPS/text/c00003.xhtml")
          .find(
              "<p>白日依山尽，</p>\n<p>黄河入海流。</p>\n<p>欲穷千里目，&lt;更上&gt;一层楼。</p>"),
      std::string::npos);
}

TEST(ExportEpub, HostileTextIsEscaped) {
  // Text that would break XML or XHTML if written unescaped: markup, quotes, an ampersand and the
  // end of a CDATA section.
  const std::string hostile = "<script>alert(\"x\")</script> & ]]> '";
  BookFolder b;
  b.book.id = "7";
  b.book.title = G("书" + hostile) + "\x01";
  b.book.author = G("作者" + hostile);
  b.book.introduction = G("&lt;script&gt;简介<script>alert(1)</script>") + "\x02";
  b.AddChapter("第一章" + hostile + "\x1B\r\n",
               G("&lt;script&gt;正文&lt;/script&gt;]]&gt;&quot;<br><br>&amp;amp;") + "\x03");
  const fs::path out = b.folder / "book.epub";
  ASSERT_TRUE(ExportBookTo(b.book, ExportFormat::kEpub, out).ok);
  const std::string escaped = "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; ]]&gt; '";
  for (const std::string name : {"OEBPS/content.opf", "OEBPS/nav.xhtml", "OEBPS/toc.ncx",
                                 "OEBPS/title.xhtml", "OEBPS/text/c00001.xhtml"}) {
    SCOPED_TRACE(name);
    const std::string entry = Entry(out, name);
    EXPECT_EQ(entry.find("<script"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("]]>"), std::string::npos) << entry;
    EXPECT_NE(entry.find(escaped), std::string::npos) << entry;
    // Apart from newline, no byte below 0x20 may be left, the tab included.
    for (char c : entry) {
      const auto u = static_cast<unsigned char>(c);
      EXPECT_TRUE(u >= 0x20 || u == '\n') << "control byte " << int(u);
    }
  }
  const std::string chapter = Entry(out, "OEBPS/text/c00001.xhtml");
  // Markup is decoded once and escaped once. Source "&lt;" becomes "<" and is written as "&lt;",
  // and source "&amp;amp;" becomes the text "&amp;" and is written as "&amp;amp;".
  EXPECT_NE(chapter.find("<p>&lt;script&gt;正文&lt;/script&gt;]]&gt;&quot;</p>\n<p>&amp;amp;</p>"),
            std::string::npos)
      << chapter;
  // The introduction's real script element is dropped with its content; only the escaped text
  // before it stays.
  EXPECT_NE(Entry(out, "OEBPS/title.xhtml").find("<p>&lt;script&gt;简介</p>"), std::string::npos);
}

// epubcheck, the reference checker, run as the Java program it is (its command needs the
// system's handler for jar files, which containers often lack), with the quick compiler and the
// single-threaded collector only: each check is short, and the tests share two cores. Started
// at once and read later, so that several checks run side by side.
FILE* StartEpubcheck(const fs::path& epub) {
  const std::string command = std::string(ZORVIK_JAVA) +
                              " -XX:TieredStopAtLevel=1 -XX:+UseSerialGC -jar " +
                              ZORVIK_EPUBCHECK_JAR + " " + Quoted(epub) + " 2>&1";
  // Returns null when the process cannot be started, which the caller asserts before reading.
  return ::popen(command.c_str(), "r");
}

// The check's report; its warnings are printed.
Ran FinishEpubcheck(FILE* pipe) {
  Ran run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    run.output.append(buffer, n);
  }
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    // rfind from position 0 is a starts-with test; only the lines that begin with WARNING are
    // echoed.
    if (line.rfind("WARNING", 0) == 0) std::printf("epubcheck: %s\n", line.c_str());
  }
  return run;
}

TEST(Epubcheck, EveryKindOfBookPasses) {
  struct Case {
    const char* what;
    std::function<void(BookFolder&)> make;
    std::string coverItem;  // the manifest's cover line, or empty when there is none
  };
  const Case cases[] = {
      {"a PNG cover, a missing chapter, hostile titles and text",
       [](BookFolder& b) {
         PoemBook(b);
         b.book.cover = Cover("cover.png");
         b.book.title += G("<script>&\"]]>") + "\x01";
         b.AddChapter("第四章 <b>&amp;\"]]>'\x02", G("<p>&lt;i&gt;</p>&#1;&#xFFFF;<br>]]&gt;"));
       },
       "<item id=\"cover-image\" href=\"cover.png\" media-type=\"image/png\" "
       "properties=\"cover-image\"/>"},
      {"a JPEG cover, no author, no introduction, untitled chapters",
       [](BookFolder& b) {
         b.book.id = "9";
         b.book.title = G("无名");
         b.book.cover = Cover("cover.jpg");
         b.AddChapter("", G("正文"));
         b.AddChapter(" ", std::nullopt);
       },
       "<item id=\"cover-image\" href=\"cover.jpg\" media-type=\"image/jpeg\" "
       "properties=\"cover-image\"/>"},
      {"a GIF cover and no chapters, no title, no id",
       [](BookFolder& b) { b.book.cover = Cover("cover.gif"); },
       "<item id=\"cover-image\" href=\"cover.gif\" media-type=\"image/gif\" "
       "properties=\"cover-image\"/>"},
      {"a BMP cover, which is left out",
       [](BookFolder& b) {
         PoemBook(b);
         // "BM" and zero bytes stand as a BMP, a kind the export leaves out, so the manifest has
         // no cover item.
         b.book.cover = "BM" + std::string(64, '\0');
       },
       ""},
  };
  // unique_ptr keeps each BookFolder at one address while the vector grows. The folders stay alive
  // until every check that reads from them has finished.
  std::vector<std::unique_ptr<BookFolder>> books;
  std::vector<FILE*> checks;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BookFolder& b = *books.emplace_back(std::make_unique<BookFolder>());
    c.make(b);
    const fs::path out = b.folder / "book.epub";
    const ExportResult result = ExportBookTo(b.book, ExportFormat::kEpub, out);
    EXPECT_TRUE(result.ok) << text::GbkToUtf8(result.error);
    const std::string opf = Entry(out, "OEBPS/content.opf");
    if (c.coverItem.empty()) {
      EXPECT_EQ(opf.find("cover-image"), std::string::npos) << opf;
    } else {
      EXPECT_NE(opf.find(c.coverItem), std::string::npos) << opf;
    }
    // Each check is started without waiting, so the four run side by side and are collected in the
    // second loop.
    checks.push_back(StartEpubcheck(out));
  }
  for (std::size_t i = 0; i < checks.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    ASSERT_NE(checks[i], nullptr);
    const Ran check = FinishEpubcheck(checks[i]);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("ERROR"), std::string::npos) << check.output;
    EXPECT_EQ(check.output.find("FATAL"), std::string::npos) << check.output;
    EXPECT_NE(check.output.find("No errors or warnings detected"), std::string::npos)
        << check.output;
  }
}

TEST(ExportFile, ReplacesTheOldFileAndLeavesNothingBeside) {
  for (ExportFormat format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    BookFolder b;
    PoemBook(b);
    const fs::path out = b.folder / FileName(format);
    WriteFile(out, "old");
    ::chmod(out.c_str(), 0640);
    ASSERT_TRUE(ExportBookTo(b.book, format, out).ok);
    EXPECT_NE(ReadFile(out), "old");
    // Only the chapters folder and the export itself: nothing else written on the way may remain.
    EXPECT_EQ(Names(b.folder), (std::set<std::string>{"chapters", FileName(format)}));
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file's mode";
  }
}

TEST(ExportFile, ANewFileHasTheUsualMode) {
  // Under umask 027, a new file created with the usual 0666 gets 0666 & ~027 = 0640. The old mask
  // is restored after the loop.
  const mode_t mask = ::umask(027);
  for (ExportFormat format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    BookFolder b;
    PoemBook(b);
    const fs::path out = b.folder / FileName(format);
    ASSERT_TRUE(ExportBookTo(b.book, format, out).ok);
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
  ::umask(mask);
}

TEST(ExportFile, ProgressCountsTheChapters) {
  for (ExportFormat format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    BookFolder b;
    PoemBook(b);
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    const auto progress = [&](std::size_t written, std::size_t chapters) {
      calls.emplace_back(written, chapters);
      return true;
    };
    ASSERT_TRUE(ExportBookTo(b.book, format, b.folder / FileName(format), progress).ok);
    // The export reports each chapter as it is written, with a total of 3; the missing chapter
    // counts too.
    EXPECT_EQ(calls, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}, {2, 3}, {3, 3}}));
  }
}

// The export run in a child process whose files may not grow past `limit` bytes, as on a full
// disk (SIGXFSZ ignored, so a write past the limit fails with EFBIG).
ExportResult ExportWithFileLimit(const ExportBook& book, ExportFormat format, const fs::path& out,
                                 rlim_t limit) {
  // The child sends "1" or "0" followed by the error text through the pipe, and the parent reads
  // that back into an ExportResult.
  int pipe[2];
  if (::pipe(pipe) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit fileLimit{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &fileLimit);
    const ExportResult result = ExportBookTo(book, format, out);
    const std::string message = (result.ok ? "1" : "0") + result.error;
    const bool sent =
        ::write(pipe[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(pipe[1]);
  std::string message;
  char buffer[512];
  // The parent closed its own write end first, so the read ends at EOF when the child exits
  // instead of waiting forever.
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ExportResult result;
  // A crash, a failed send or an empty message is reported as an English error, which never
  // matches an expected message.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || message.empty()) {
    result.error = "the child did not report";
    return result;
  }
  result.ok = message[0] == '1';
  result.error = message.substr(1);
  return result;
}

struct Fault {
  const char* what;
  std::string message;  // UTF-8
  // Spoils the export of the poems' book (with many chapters of random text after them).
  std::function<ExportResult(BookFolder&, ExportFormat, const fs::path&)> exportBook;
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.what; }

class ExportFails : public ::testing::TestWithParam<Fault> {};

TEST_P(ExportFails, WholeAndKeepsTheOldFile) {
  for (ExportFormat format : kFormats) {
    SCOPED_TRACE(FormatName(format));
    BookFolder b;
    PoemBook(b);
    // 60 chapters of about 5,000 GBK bytes each, roughly 300,000 bytes in all, are well past the
    // 64 KiB limit, so a full disk shows up in mid-write.
    for (unsigned i = 0; i < 60; ++i)
      b.AddChapter("第" + std::to_string(i + 4) + "章", ChapterText(i, 5000));
    const fs::path folder = b.folder / "out";
    fs::create_directory(folder);
    const fs::path out = folder / FileName(format);
    WriteFile(out, "old");
    const ExportResult result = GetParam().exportBook(b, format, out);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(text::GbkToUtf8(result.error), GetParam().message);
    EXPECT_EQ(ReadFile(out), "old");
    EXPECT_EQ(Names(folder), std::set<std::string>{FileName(format)}) << "no new file is left";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ExportFails,
    ::testing::Values(Fault{"a full disk", "导出失败：文件超出大小上限（File too large）",
                            [](BookFolder& b, ExportFormat format, const fs::path& out) {
                              // 64 KiB is enough to create the file but not to finish it.
                              return ExportWithFileLimit(b.book, format, out, 64 * 1024);
                            }},
                      Fault{"a chapter that cannot be read",
                            "导出失败：无法读取章节「第二章 春晓」（Is a directory）",
                            [](BookFolder& b, ExportFormat format, const fs::path& out) {
                              // The second chapter's path becomes a directory, so reading it fails
                              // with EISDIR, and the message names the chapter.
                              fs::create_directory(b.book.chapters[1].textFile);
                              return ExportBookTo(b.book, format, out);
                            }},
                      Fault{"cancelled at the second chapter", "导出已取消",
                            [](BookFolder& b, ExportFormat format, const fs::path& out) {
                              return ExportBookTo(
                                  b.book, format, out,
                                  [](std::size_t written, std::size_t) { return written < 2; });
                            }}),
    [](const auto& info) { return "Fault" + std::to_string(info.index); });

TEST(ExportFile, NoPlaceForTheFile) {
  struct Case {
    const char* what;
    std::function<fs::path(const fs::path& folder, const char* name)> place;
    std::string message;  // UTF-8
  };
  const Case cases[] = {
      {"no folder",
       [](const fs::path& folder, const char* name) { return folder / "nowhere" / name; },
       "导出失败：无法写入文件（No such file or directory）"},
      {"a folder at the name",
       [](const fs::path& folder, const char* name) {
         // The folder at the name holds another folder, so it is not empty.
         fs::create_directories(folder / name / "inside");
         return folder / name;
       },
       "导出失败：无法写入文件（Is a directory）"},
  };
  for (const Case& c : cases) {
    for (ExportFormat format : kFormats) {
      SCOPED_TRACE(std::string(c.what) + ", " + FormatName(format));
      BookFolder b;
      PoemBook(b);
      const fs::path out = c.place(b.folder, FileName(format));
      const std::set<std::string> before = Names(b.folder);
      const ExportResult result = ExportBookTo(b.book, format, out);
      EXPECT_FALSE(result.ok);
      EXPECT_EQ(text::GbkToUtf8(result.error), c.message);
      // The book folder's names are unchanged: no partial or temporary file is left.
      EXPECT_EQ(Names(b.folder), before);
    }
  }
}

TEST(ExportFile, FiveThousandChapters) {
  BookFolder b;
  b.book.id = "5000";
  b.book.title = G("长篇");
  constexpr std::size_t kChapters = 5000;
  for (std::size_t i = 1; i <= kChapters; ++i) {
    b.AddChapter("第" + std::to_string(i) + "章",
                 i == 2500 ? std::nullopt
                           : std::optional(G("&nbsp;&nbsp;第" + std::to_string(i) + "章正文")));
  }
  const std::vector<std::string> missing{G("第2500章")};

  const fs::path epub = b.folder / "book.epub";
  const ExportResult epubResult = ExportBookTo(b.book, ExportFormat::kEpub, epub);
  ASSERT_TRUE(epubResult.ok) << text::GbkToUtf8(epubResult.error);
  EXPECT_EQ(epubResult.missing, missing);
  const std::vector<std::string> names = EntryNames(epub);
  // Seven fixed entries (mimetype, container, package, style sheet, title page, nav and NCX, with
  // no cover) plus one entry per chapter.
  ASSERT_EQ(names.size(), 7 + kChapters);
  // Five-digit numbering reaches 05000 for the last chapter.
  EXPECT_EQ(names.back(), "OEBPS/text/c05000.xhtml");
  EXPECT_NE(Entry(epub, "OEBPS/text/c05000.xhtml").find("<p>第5000章正文</p>"), std::string::npos);
  const std::string nav = Entry(epub, "OEBPS/nav.xhtml");
  EXPECT_NE(nav.find("<li><a href=\"text/c04999.xhtml\">第4999章</a></li>\n"
                     "<li><a href=\"text/c05000.xhtml\">第5000章</a></li>\n</ol>"),
            std::string::npos);

  const fs::path txt = b.folder / "book.txt";
  const ExportResult txtResult = ExportBookTo(b.book, ExportFormat::kTxtGbk, txt);
  ASSERT_TRUE(txtResult.ok) << text::GbkToUtf8(txtResult.error);
  EXPECT_EQ(txtResult.missing, missing);
  const std::string text = text::GbkToUtf8(ReadFile(txt));
  // The two &nbsp; become a two-space indent; the missing chapter 2500 gets the placeholder,
  // followed by two blank lines before the next title.
  EXPECT_NE(text.find("第2500章\r\n\r\n（本章缺失）\r\n\r\n\r\n第2501章\r\n\r\n  第2501章正文\r\n"),
            std::string::npos);
  EXPECT_TRUE(text.ends_with("第5000章\r\n\r\n  第5000章正文\r\n"));
}

}  // namespace
}  // namespace zorvik::reader
