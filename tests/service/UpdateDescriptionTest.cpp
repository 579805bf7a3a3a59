// Reading the update description: encodings, entities, missing parts and broken documents;
// and the text that tells the user about a newer version.
#include "service/UpdateDescription.h"

#include <gtest/gtest.h>

#include "text/Gbk.h"

namespace zorvik::service {

// Google Test finds this PrintTo by argument-dependent lookup because it sits in the status enum's
// own namespace, so a failing EXPECT_EQ on a status prints its name from ToString rather than a
// raw number.
void PrintTo(UpdateReadStatus s, std::ostream* os) { *os << ToString(s); }

namespace {

using text::Gbk;

// The four attributes the host sends, in UTF-8.
const char kInfo[] =
    "<版本信息 版本号=\"2.0\" 版本名称=\"Zorvik小说阅读器 二代\" "
    "升级说明=\"1.书架#HHF2.书签\" 下载地址=\"http://host/down\" />";

// What kInfo reads to in every encoding: the version and download address are ASCII and come back
// unchanged, while the name and notes come back as GBK bytes whatever the document's encoding was.
// The "#HHF" marker is still in the notes at this point, because only NewVersionMessage turns it
// into a line break.
UpdateDescription Expected() {
  return {"2.0", Gbk("Zorvik小说阅读器 二代"), Gbk("1.书架#HHF2.书签"), "http://host/down"};
}

// Wraps one element in the 最新版本 root with CRLF line ends. The result is UTF-8 and is converted by
// the caller if needed.
std::string InRoot(const std::string& inner) {
  return "<最新版本>\r\n  " + inner + "\r\n</最新版本>\r\n";
}

// The declaration and body are converted to GBK together, but the encoding argument only changes
// the name written in the declaration. That lets the GB2312, unknown-name and forbidden-name cases
// declare other names over the same GBK bytes.
std::string GbkDocument(const std::string& inner, const char* encoding = "gbk") {
  return text::Utf8ToGbk("<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>\r\n" +
                         InRoot(inner));
}

std::string Utf8Document(const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + InRoot(inner);
}

// UTF-8 to UTF-16LE with its byte order mark (the characters used here are all in the BMP).
std::string Utf16LeDocument(const std::string& utf8) {
  // First decodes the UTF-8 into code points. The input is always a well-formed literal built by
  // this test, so each lead byte alone decides how many bytes follow.
  std::u32string code;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The sequence length comes from the lead byte: 0xE4 is at least 0xE0 and below 0xF0, so it
    // starts a three-byte sequence.
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t v = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    // Each continuation byte adds six bits. For 中 (E4 B8 AD): the lead gives 4, then (4<<6)|0x38 =
    // 0x138, then (0x138<<6)|0x2D = 0x4E2D.
    for (int k = 1; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    code.push_back(v);
    i += static_cast<size_t>(n);
  }
  // The FF FE byte order mark tells the reader the document is UTF-16 little-endian before it
  // reads the declaration.
  std::string out = "\xFF\xFE";
  // Each code point becomes one 16-bit unit, low byte first. No surrogate pairs are written, which
  // is why every character used here must lie in the BMP.
  for (char32_t v : code) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  }
  return out;
}

// The expected description is only compared when the expected status is kRead, so failing cases
// leave it as {}. The name becomes the test's suffix.
struct ReadCase {
  const char* name;
  std::string bytes;
  UpdateReadStatus status;
  UpdateDescription description;  // when read
};

class ReadUpdateDescriptionTest : public testing::TestWithParam<ReadCase> {};

// On a mismatch, every field is printed after GBK-to-UTF-8 conversion so that the Chinese text is
// readable in the log.
TEST_P(ReadUpdateDescriptionTest, Reads) {
  const UpdateReading r = ReadUpdateDescription(GetParam().bytes);
  EXPECT_EQ(r.status, GetParam().status);
  if (r.status == UpdateReadStatus::kRead) {
    EXPECT_EQ(r.description, GetParam().description)
        << text::GbkToUtf8(r.description.version) << " | " << text::GbkToUtf8(r.description.name)
        << " | " << text::GbkToUtf8(r.description.notes) << " | "
        << text::GbkToUtf8(r.description.downloadAddress);
  }
}

// Short aliases keep the long case lists below readable.
const auto kRead = UpdateReadStatus::kRead;
const auto kNoVersionInfo = UpdateReadStatus::kNoVersionInfo;
const auto kNotWellFormed = UpdateReadStatus::kNotWellFormed;

// The same four attributes in GBK, UTF-8, undeclared UTF-8 and UTF-16 all give Expected(). GBK
// bytes read as UTF-8, either by declaration or by default, give kBadBytes. An unknown but legal
// encoding name gives kUnknownEncoding, while a name XML does not allow gives kBadBytes.
INSTANTIATE_TEST_SUITE_P(
    Encodings, ReadUpdateDescriptionTest,
    testing::Values(
        ReadCase{"Gbk", GbkDocument(kInfo), kRead, Expected()},
        ReadCase{"Utf8", Utf8Document(kInfo), kRead, Expected()},
        ReadCase{"NoDeclarationIsUtf8", InRoot(kInfo), kRead, Expected()},
        ReadCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF" + InRoot(kInfo), kRead, Expected()},
        ReadCase{"Utf16WithByteOrderMark",
                 Utf16LeDocument("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + InRoot(kInfo)),
                 kRead, Expected()},
        // 億 is GBK but not GB2312: the Chinese code page reads both names alike.
        ReadCase{"Gb2312NameReadAsGbk",
                 GbkDocument("<版本信息 版本号=\"2.0\" 版本名称=\"億\"/>", "GB2312"),
                 kRead,
                 {"2.0", Gbk("億"), "", ""}},
        ReadCase{"SingleQuotedDeclaration",
                 Gbk("<?xml version='1.0' encoding='gbk' ?><最新版本><版本信息 版本号='1.0' "
                     "版本名称='正式版'/></最新版本>"),
                 kRead,
                 {"1.0", Gbk("正式版"), "", ""}},
        ReadCase{"GbkBytesDeclaredUtf8",
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + text::Utf8ToGbk(InRoot(kInfo)),
                 UpdateReadStatus::kBadBytes,
                 {}},
        ReadCase{"GbkBytesWithoutDeclaration",
                 text::Utf8ToGbk(InRoot(kInfo)),
                 UpdateReadStatus::kBadBytes,
                 {}},
        ReadCase{"UnknownEncoding",
                 GbkDocument(kInfo, "x-no-such-encoding"),
                 UpdateReadStatus::kUnknownEncoding,
                 {}},
        ReadCase{"EncodingNameXmlForbids",
                 GbkDocument(kInfo, "../gbk"),
                 UpdateReadStatus::kBadBytes,
                 {}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// Entities are decoded, including numeric ones. Values are kept exactly as written, missing
// attributes read empty, and only the version attribute is required. Only the first direct child
// of the root with the right name counts. Empty input has its own status, apart from documents
// that are not well-formed.
INSTANTIATE_TEST_SUITE_P(
    Content, ReadUpdateDescriptionTest,
    testing::Values(
        ReadCase{"EntitiesDecoded",
                 GbkDocument("<版本信息 版本号=\"&#50;.0\" 版本名称=\"A &amp; B &lt;1&gt; "
                             "&quot;x&quot; &apos;y&apos;\" 升级说明=\"&#20013;&#x6587;#HHF\" "
                             "下载地址=\"http://h/d?a=1&amp;b=2\"/>"),
                 kRead,
                 {"2.0", "A & B <1> \"x\" 'y'", Gbk("中文#HHF"), "http://h/d?a=1&b=2"}},
        ReadCase{"CharacterGbkLacksBecomesQuestionMark",
                 Utf8Document("<版本信息 版本号=\"2.0\" 版本名称=\"&#x1F600;\"/>"),
                 kRead,
                 {"2.0", "?", "", ""}},
        ReadCase{"MissingAttributesReadEmpty",
                 GbkDocument("<版本信息 版本号=\"1.0\"/>"),
                 kRead,
                 {"1.0", "", "", ""}},
        ReadCase{"EmptyVersionIsAVersion",
                 GbkDocument("<版本信息 版本号=\"\"/>"),
                 kRead,
                 {"", "", "", ""}},
        ReadCase{"VersionKeptAsWritten",
                 GbkDocument("<版本信息 版本号=\" 1.0\"/>"),
                 kRead,
                 {" 1.0", "", "", ""}},
        ReadCase{
            "FirstElementOfTheName",
            GbkDocument("<其他 版本号=\"9\"/><版本信息 版本号=\"3.0\"/><版本信息 版本号=\"4.0\"/>"),
            kRead,
            {"3.0", "", "", ""}},
        ReadCase{
            "AnythingElseIgnored",
            Gbk("<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<!-- 说明 -->\r\n<最新版本 "
                "a=\"b\">文字<版本信息 版本号=\"2.0\"><子/></版本信息><![CDATA[x]]></最新版本>"),
            kRead,
            {"2.0", "", "", ""}},
        ReadCase{"MissingVersionAttribute",
                 GbkDocument("<版本信息 版本名称=\"2.0\"/>"),
                 kNoVersionInfo,
                 {}},
        ReadCase{"ElementOfAnotherName", GbkDocument("<版本 版本号=\"2.0\"/>"), kNoVersionInfo, {}},
        ReadCase{"ElementNotUnderTheRoot",
                 Gbk("<?xml version=\"1.0\" encoding=\"gbk\"?><其他><最新版本><版本信息 "
                     "版本号=\"2.0\"/></最新版本></其他>"),
                 kNoVersionInfo,
                 {}},
        ReadCase{"GrandchildIsNoChild",
                 GbkDocument("<组><版本信息 版本号=\"2.0\"/></组>"),
                 kNoVersionInfo,
                 {}},
        ReadCase{"Empty", "", UpdateReadStatus::kEmpty, {}},
        ReadCase{"CutOffInTheMiddle",
                 Utf8Document(kInfo).substr(0, Utf8Document(kInfo).find("版本名称")),
                 kNotWellFormed,
                 {}},
        ReadCase{"UnclosedRoot", "<最新版本><版本信息 版本号=\"2.0\"/>", kNotWellFormed, {}},
        ReadCase{
            "MismatchedTags", "<最新版本><版本信息 版本号=\"2.0\"></最新版本>", kNotWellFormed, {}},
        ReadCase{"UnquotedAttribute", GbkDocument("<版本信息 版本号=2.0/>"), kNotWellFormed, {}},
        ReadCase{"HtmlErrorPage",
                 "<html><head><meta charset=gbk><title>404</title></head><body><p>x</body></html>",
                 kNotWellFormed,
                 {}},
        ReadCase{"PlainText", "1.0", kNotWellFormed, {}},
        ReadCase{"ZeroByteInside",
                 InRoot(std::string("<\0/>", 4) + kInfo),
                 UpdateReadStatus::kBadBytes,
                 {}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// 10u << 20 is 10 MiB. The info element comes after that much sibling filler, so the reader has to
// get through all of it and still find the element.
TEST(ReadUpdateDescription, TenMegabyteDocuments) {
  std::string filler;
  while (filler.size() < 10u << 20) filler += Gbk("<其他 说明=\"文字广告位招租\"/>\r\n");
  const std::string start = Gbk("<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<最新版本>");
  const UpdateReading big = ReadUpdateDescription(start + filler + Gbk(kInfo) + Gbk("</最新版本>"));
  EXPECT_EQ(big.status, kRead);
  EXPECT_EQ(big.description, Expected());
  // The same without its end does not parse.
  EXPECT_EQ(ReadUpdateDescription(start + filler).status, kNotWellFormed);

  // Ten megabytes of notes, a line break marked every 14 bytes.
  std::string notes;
  // The loop counts the pieces it appends, and each piece becomes exactly one line of the message.
  int lines = 0;
  for (; notes.size() < 10u << 20; ++lines) notes += Gbk("说明文字&lt;") + "#HHF";
  const UpdateReading longNotes = ReadUpdateDescription(
      start + Gbk("<版本信息 版本号=\"2.0\" 升级说明=\"") + notes + Gbk("\"/></最新版本>"));
  ASSERT_EQ(longNotes.status, kRead);
  // In each piece, "&lt;" was decoded to '<' and the marker became CRLF. That makes each line 说明文字
  // (8 GBK bytes), then '<', then CRLF: 11 bytes.
  const std::string message = NewVersionMessage(longNotes.description);
  const std::string line = Gbk("说明文字<") + "\r\n";
  // The header has an empty name, which is why a space is followed directly by CRLF. After the
  // header, the size is exactly the line count times 11, so no piece was lost or merged.
  EXPECT_EQ(message.size(),
            Gbk("\r\n发现有新的版本 2.0 \r\n更新说明：\r\n").size() + lines * line.size());
  // Since the notes end with a marker, the message ends in CRLF. Its last two lines show that the
  // replacement carried on to the very end of the long text.
  EXPECT_EQ(message.substr(message.size() - 2 * line.size()), line + line);
}

struct MessageCase {
  const char* name;
  UpdateDescription description;
  std::string message;
};

class NewVersionMessageTest : public testing::TestWithParam<MessageCase> {};

// NewVersionMessage puts CRLF, the heading with version and name, and the 更新说明： line before the
// notes, then replaces each "#HHF" with CRLF.
TEST_P(NewVersionMessageTest, Text) {
  EXPECT_EQ(NewVersionMessage(GetParam().description), GetParam().message);
}

// The marker is case-sensitive: "#hhf" and the unfinished "#HH" stay as text, and two markers in a
// row give an empty line. In the last case, two high bytes right before a marker are kept as they
// are and the marker is still replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewVersionMessageTest,
    testing::Values(
        MessageCase{"TwoItems",
                    {"2.0", Gbk("二代"), Gbk("1.书架#HHF2.书签"), "http://h/"},
                    Gbk("\r\n发现有新的版本 2.0 二代\r\n更新说明：\r\n1.书架\r\n2.书签")},
        MessageCase{"AllEmpty", {}, Gbk("\r\n发现有新的版本  \r\n更新说明：\r\n")},
        MessageCase{"MarkerCaseSensitiveAndRepeated",
                    {"1.00", "N", "a#HHF#HHFb#hhf#HH", ""},
                    Gbk("\r\n发现有新的版本 1.00 N\r\n更新说明：\r\na\r\n\r\nb#hhf#HH")},
        MessageCase{"TrailByteBeforeMarker",
                    {"0.9", "", "\x83\x7C#HHF", ""},
                    Gbk("\r\n发现有新的版本 0.9 \r\n更新说明：\r\n") + "\x83\x7C\r\n"}),
    [](const testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zorvik::service
