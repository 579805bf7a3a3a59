/*
 * Writes a book whose chapters are cached text files, either as a text file (UTF-8 with a byte
 * order mark, or GBK, lines ending in CR LF) or as an EPUB 3 archive that also carries an NCX
 * table of contents. Both formats turn the site's markup into UTF-8 lines through MarkupLines,
 * which decodes entities, breaks lines at block tags and tidies blank lines. A chapter with no
 * file is written with the missing note and listed in the result, while a chapter file that exists
 * but cannot be read fails the whole export. The text file is written to a temporary file that is
 * renamed over the target when whole. libzip pulls each EPUB file as it is generated when the
 * archive closes. A progress callback can cancel after any chapter.
 */
#include "reader/Export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <optional>

#include "text/Gbk.h"

namespace zorvik::reader {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMissingNote = "（本章缺失）";  // UTF-8, as every text below until written

// Encodes one code point as UTF-8 by its range: U+3000, for example, becomes E3 80 80; callers
// pass only values at or below 0x10FFFF.
void AppendCodePoint(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Characters that XML 1.0 and a plain text file may hold: no control characters but the tab,
// no surrogates, no noncharacters at the end of the basic plane.
bool Allowed(char32_t c) {
  if (c == '\t') return true;
  // Line feed and carriage return are refused too, so "&#10;" adds nothing: lines are made only by
  // tags.
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct NamedEntity {
  std::string_view name;
  char32_t code;
};

// The entities chapter texts use; "&nbsp;" is a plain space, "&emsp;" as wide as a character.
constexpr NamedEntity kEntities[] = {
    {"nbsp", ' '},     {"amp", '&'},       {"lt", '<'},       {"gt", '>'},        {"quot", '"'},
    {"apos", '\''},    {"ensp", ' '},      {"emsp", 0x3000},  {"thinsp", ' '},    {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"lsquo", 0x2018},  {"rsquo", 0x2019}, {"hellip", 0x2026}, {"mdash", 0x2014},
    {"ndash", 0x2013}, {"middot", 0x00B7}, {"times", 0x00D7}, {"divide", 0x00F7}, {"copy", 0x00A9},
    {"reg", 0x00AE},   {"deg", 0x00B0},
};

// The character an entity's name (between "&" and ";") stands for; 0 for a number that is no
// character a text may hold; nullopt when it is no entity.
std::optional<char32_t> EntityCode(std::string_view name) {
  // A numeric entity, "#x3000" in hex or "#12288" in decimal. At most 8 digits keeps the value
  // inside 32 bits in either base (99,999,999 or 0xFFFFFFFF).
  if (name.size() >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    char32_t code = 0;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (hex && AsciiLower(c) >= 'a' && AsciiLower(c) <= 'f') {
        d = AsciiLower(c) - 'a' + 10;
      } else {
        return std::nullopt;
      }
      code = code * (hex ? 16 : 10) + static_cast<char32_t>(d);
    }
    // 0xA0 (no-break space) becomes a plain space, as "&nbsp;" does.
    if (code == 0xA0) return U' ';
    return Allowed(code) ? code : 0;
  }
  // Names match exactly, letter case included.
  for (const NamedEntity& e : kEntities) {
    if (e.name == name) return e.code;
  }
  return std::nullopt;
}

// Reads the site's line markup (in UTF-8) into lines; see MarkupLines.
class MarkupReader {
 public:
  explicit MarkupReader(std::string_view utf8) : s_(utf8) {}

  // Callable only on a temporary, because it moves lines_ out. The final EndLine keeps the last
  // line, even an empty one, and Tidy then drops the blanks.
  std::vector<std::string> Lines() && {
    for (std::size_t at = 0; at < s_.size();) {
      if (s_[at] == '<') {
        at = Tag(at);
      } else if (s_[at] == '&') {
        at = Entity(at);
      } else {
        at = Text(at);
      }
    }
    EndLine();
    return Tidy(std::move(lines_));
  }

 private:
  // The page source's own line ends and control characters are no text.
  static bool IsText(char c) {
    // Bytes from 0x80 up pass, so UTF-8 sequences stay whole.
    const auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u != 0x7F);
  }
  void Byte(char c) {
    if (IsText(c)) line_ += c;
  }

  // After the run of text at `at`, up to the next markup or control character.
  std::size_t Text(std::size_t at) {
    std::size_t end = at;
    while (end < s_.size() && s_[end] != '<' && s_[end] != '&' && IsText(s_[end])) ++end;
    line_.append(s_.substr(at, end - at));
    return end == at ? at + 1 : end;  // a control character goes alone
  }

  // Pushes even an empty line, so "<br><br>" leaves a blank line; EndBlock breaks only when text
  // is pending.
  void EndLine() {
    lines_.push_back(std::move(line_));
    line_.clear();
  }
  void EndBlock() {
    if (!line_.empty()) EndLine();
  }
  // The empty line marks a paragraph gap; Tidy merges several gaps into one.
  void EndParagraph() {
    EndBlock();
    lines_.emplace_back();
  }

  // After a tag at `at`: its effect on the lines taken. A "<" that starts no tag is text.
  std::size_t Tag(std::size_t at) {
    // A comment is skipped whole; one without its "-->" swallows the rest of the text.
    if (s_.substr(at, 4) == "<!--") {
      const std::size_t end = s_.find("-->", at + 4);
      return end == std::string_view::npos ? s_.size() : end + 3;
    }
    std::size_t p = at + 1;
    const bool closing = p < s_.size() && s_[p] == '/';
    if (closing) ++p;
    const bool declaration = !closing && p < s_.size() && (s_[p] == '!' || s_[p] == '?');
    // "a < b" or "<3" is kept as text; "<!DOCTYPE" and "<?xml" read as declarations with an empty
    // name and are skipped up to their ">".
    if (!declaration && (p >= s_.size() || !IsAsciiLetter(s_[p]))) {
      Byte('<');
      return at + 1;
    }
    std::size_t nameEnd = p;
    while (nameEnd < s_.size() && IsAsciiAlnum(s_[nameEnd])) ++nameEnd;
    const std::size_t end = TagEnd(nameEnd);
    if (end == std::string_view::npos) {
      Byte('<');
      return at + 1;
    }
    std::string name;
    for (char c : s_.substr(p, nameEnd - p)) name += AsciiLower(c);
    // Opening and closing tags act alike: "<p>" and "</p>" each end a paragraph. Any tag not
    // listed, such as span or b, vanishes, and its text joins the line around it.
    if (name == "br") {
      EndLine();
    } else if (name == "p") {
      EndParagraph();
    } else if (name == "div" || name == "li" || name == "tr" || name == "h1" || name == "h2" ||
               name == "h3" || name == "h4" || name == "h5" || name == "h6") {
      EndBlock();
    } else if (!closing && (name == "script" || name == "style") && s_[end - 1] != '/') {
      return SkipElement(name, end + 1);
    }
    return end + 1;
  }

  // The ">" that ends a tag whose name ends at `from`, past quoted attribute values.
  std::size_t TagEnd(std::size_t from) const {
    char quote = 0;
    for (std::size_t i = from; i < s_.size(); ++i) {
      const char c = s_[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return i;
      }
    }
    return std::string_view::npos;
  }

  // Past the closing tag of the element `name` (its content is no text), or the whole text.
  std::size_t SkipElement(std::string_view name, std::size_t from) const {
    // Looks for "</" followed by the lowercase name in any letter case, and returns past that
    // tag's ">"; an element never closed swallows the rest of the text.
    for (std::size_t i = s_.find("</", from); i != std::string_view::npos;
         i = s_.find("</", i + 2)) {
      std::size_t k = 0;
      while (k < name.size() && i + 2 + k < s_.size() && AsciiLower(s_[i + 2 + k]) == name[k]) {
        ++k;
      }
      if (k == name.size()) {
        const std::size_t end = TagEnd(i + 2 + k);
        return end == std::string_view::npos ? s_.size() : end + 1;
      }
    }
    return s_.size();
  }

  // After an entity at `at`; an "&" that starts none is text.
  std::size_t Entity(std::size_t at) {
    const std::size_t semicolon = s_.find(';', at + 1);
    // The name may be up to 11 bytes ("&nbsp;" has its ";" 5 past the "&"). An unknown "&foo;"
    // leaves "&" as text, and "foo;" then reads as text; a number that is no allowed character is
    // dropped entirely.
    if (semicolon != std::string_view::npos && semicolon - at <= 12) {
      if (const auto code = EntityCode(s_.substr(at + 1, semicolon - at - 1))) {
        if (*code != 0) AppendCodePoint(line_, *code);
        return semicolon + 1;
      }
    }
    Byte('&');
    return at + 1;
  }

  // Spaces at the ends of lines off; one blank line where there were several, none at the ends.
  static std::vector<std::string> Tidy(std::vector<std::string> lines) {
    // ["", "a ", "", "", "b", ""] becomes ["a", "", "b"]: blank stays false while nothing is kept,
    // and a blank is written only before a following line.
    std::vector<std::string> kept;
    bool blank = false;
    for (std::string& line : lines) {
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
      if (line.empty()) {
        blank = !kept.empty();
        continue;
      }
      if (blank) kept.emplace_back();
      blank = false;
      kept.push_back(std::move(line));
    }
    return kept;
  }

  // A view: the text must outlive the reader, as MarkupLines' local copy does.
  std::string_view s_;
  std::vector<std::string> lines_;
  std::string line_;
};

// A GBK text of one line (a title, a name) in UTF-8: line ends and tabs as spaces, no control
// characters, no blanks at the ends.
std::string PlainLine(std::string_view gbk) {
  // Tabs and line ends become spaces first, so only spaces need trimming; bytes from 0x80 up pass
  // whole.
  std::string out;
  for (char c : text::GbkToUtf8(gbk)) {
    const auto u = static_cast<unsigned char>(c);
    if (u == '\t' || u == '\r' || u == '\n') {
      out += ' ';
    } else if (u >= 0x20 && u != 0x7F) {
      out += c;
    }
  }
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// A line of text as a paragraph for a page: without the indent that the style sheet gives.
std::string_view WithoutIndent(std::string_view line) {
  static constexpr std::string_view kWideSpace = "\xE3\x80\x80";  // U+3000
  for (;;) {
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      line.remove_prefix(1);
    } else if (line.substr(0, kWideSpace.size()) == kWideSpace) {
      line.remove_prefix(kWideSpace.size());
    } else {
      return line;
    }
  }
}

// Escapes &, <, > and double quotes; the apostrophe stays as it is, since every attribute written
// here is in double quotes.
void AppendEscaped(std::string& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t special = std::min(text.find_first_of("&<>\"", at), text.size());
    out.append(text.substr(at, special - at));
    if (special == text.size()) break;
    switch (text[special]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += "&quot;";
    }
    at = special + 1;
  }
}

// An empty title, or one of nothing but blanks and control characters, is given a fallback name.
std::string BookTitle(const ExportBook& book) {
  std::string title = PlainLine(book.title);
  return title.empty() ? "未命名" : title;
}

std::string ChapterTitle(const ExportBook& book, std::size_t i) {
  std::string title = PlainLine(book.chapters[i].title);
  // Numbered from 1: index 0 gets "第1章".
  return title.empty() ? "第" + std::to_string(i + 1) + "章" : title;
}

// kText: the file was read; kMissing: no path or no file; kFailed: the file could not be opened or
// read, with errno kept.
enum class ChapterState { kText, kMissing, kFailed };

struct ChapterFile {
  ChapterState state = ChapterState::kMissing;
  std::string bytes;
  int error = 0;  // errno, when kFailed
};

// A chapter's text file whole. No file (or no path) is a missing chapter; a file that is there
// but cannot be read fails the export.
ChapterFile ReadChapter(const fs::path& path) {
  ChapterFile file;
  if (path.empty()) return file;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only "no such file" (ENOENT, ENOTDIR) counts as missing; any other open error fails the
    // chapter.
    if (errno != ENOENT && errno != ENOTDIR) file = {ChapterState::kFailed, {}, errno};
    return file;
  }
  struct stat st {};
  // Reserving by the file's size avoids growing the string while reading; an unknown or zero size
  // only skips the reserve.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) file.bytes.reserve(st.st_size);
  file.state = ChapterState::kText;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      file.bytes.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      // A read error discards the bytes read so far.
      file = {ChapterState::kFailed, {}, errno};
      break;
    }
  }
  ::close(fd);
  return file;
}

// The message for the user: "导出失败：" with what went wrong and the system's reason, in GBK.
std::string Failure(const std::string& what, const std::string& reason) {
  // Built in UTF-8 and converted whole; the reason, when there is one, goes inside full-width
  // parentheses.
  std::string message = "导出失败：" + what;
  if (!reason.empty()) message += "（" + reason + "）";
  return text::Utf8ToGbk(message);
}

// The system's reason in English, whatever the locale: the message is GBK, the locale's text
// may be UTF-8.
std::string Reason(int error) {
  // strerrordesc_np gives a fixed English text, or null for an unknown number, which gives "error
  // N" instead.
  const char* description = ::strerrordesc_np(error);
  return description ? description : "error " + std::to_string(error);
}

std::string WriteFailure(int error) {
  // Disk full and quota exceeded share one wording; a file too large has its own; anything else
  // gets the general wording.
  const char* what = error == ENOSPC || error == EDQUOT ? "磁盘已满"
                     : error == EFBIG                   ? "文件超出大小上限"
                                                        : "无法写入文件";
  return Failure(what, Reason(error));
}

std::string ReadFailure(const ExportBook& book, std::size_t i, int error) {
  return Failure("无法读取章节「" + ChapterTitle(book, i) + "」", Reason(error));
}

const std::string& Cancelled() { return text::Gbk("导出已取消"); }

ExportResult Failed(std::string error) {
  ExportResult result;
  result.error = std::move(error);
  return result;
}

// The process's file mode mask, which a new file's mode honours.
mode_t Umask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), {}, 8));
  }
  return 022;
}

// A file written beside its final name and renamed over it when whole; removed when it is not.
// Lines are taken in UTF-8 and written in the file's encoding, each ending in CR LF.
class TextFile {
 public:
  TextFile(fs::path out, bool gbk) : out_(std::move(out)), gbk_(gbk) {}
  ~TextFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  bool Open() {
    // The temporary file lies beside the target, on the same file system, so the rename in Commit
    // replaces the target in one step.
    temp_ = (out_.parent_path() / ("." + out_.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
      error_ = errno;
      temp_.clear();
      return false;
    }
    // The export is the user's document: the mode of the file it replaces, or a new file's.
    struct stat st {};
    const bool replaces = ::stat(out_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    ::fchmod(fd_, replaces ? (st.st_mode & 0777) : (0666 & ~Umask()));
    // Only the UTF-8 text starts with a byte order mark.
    if (!gbk_) buffer_ = "\xEF\xBB\xBF";
    return true;
  }

  void Line(std::string_view utf8) {
    buffer_ += utf8;
    buffer_ += "\r\n";
    // Buffered and written in chunks of about 64 KiB; write errors show only through Error.
    if (buffer_.size() >= (1 << 16)) Flush();
  }

  // The error of the first write that failed (errno), or 0.
  int Error() const { return error_; }

  // A close error counts as a write error; the rename happens only after no error; clearing temp_
  // keeps the destructor from unlinking the renamed file, and on failure the destructor removes
  // the temporary file.
  bool Commit() {
    Flush();
    if (::close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
    if (error_ == 0 && std::rename(temp_.c_str(), out_.c_str()) != 0) error_ = errno;
    if (error_ == 0) temp_.clear();
    return error_ == 0;
  }

 private:
  // Each chunk ends at a line end, so GBK conversion never splits a character between two chunks.
  // Partial writes are continued, a write of 0 bytes counts as EIO, and after the first error
  // later chunks are discarded unwritten.
  void Flush() {
    if (error_ == 0) {
      const std::string bytes = gbk_ ? text::Utf8ToGbk(buffer_) : std::string();
      std::string_view rest = gbk_ ? std::string_view(bytes) : std::string_view(buffer_);
      while (!rest.empty()) {
        const ssize_t n = ::write(fd_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          error_ = n < 0 ? errno : EIO;
          break;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
    }
    buffer_.clear();
  }

  fs::path out_;
  bool gbk_;
  std::string temp_;
  int fd_ = -1;
  int error_ = 0;
  std::string buffer_;
};

// Writes the title, the author line and the introduction, then each chapter as two blank lines,
// its title and one blank line before its text. Every early return leaves the target untouched,
// since the temporary file is removed.
ExportResult ExportText(const ExportBook& book, bool gbk, const fs::path& out,
                        const ExportProgress& progress) {
  TextFile file(out, gbk);
  if (!file.Open()) return Failed(WriteFailure(file.Error()));
  file.Line(BookTitle(book));
  if (const std::string author = PlainLine(book.author); !author.empty()) {
    file.Line("作者：" + author);
  }
  if (const auto introduction = MarkupLines(book.introduction); !introduction.empty()) {
    file.Line("");
    file.Line("内容简介");
    for (const std::string& line : introduction) file.Line(line);
  }
  ExportResult result;
  const std::size_t total = book.chapters.size();
  for (std::size_t i = 0; i < total; ++i) {
    file.Line("");
    file.Line("");
    file.Line(ChapterTitle(book, i));
    file.Line("");
    const ChapterFile chapter = ReadChapter(book.chapters[i].textFile);
    if (chapter.state == ChapterState::kFailed) return Failed(ReadFailure(book, i, chapter.error));
    if (chapter.state == ChapterState::kMissing) {
      file.Line(kMissingNote);
      result.missing.push_back(book.chapters[i].title);
    } else {
      for (const std::string& line : MarkupLines(chapter.bytes)) file.Line(line);
    }
    // Checked after each chapter, so a full disk stops the export at the chapter where it
    // happened.
    if (file.Error() != 0) return Failed(WriteFailure(file.Error()));
    // progress gets chapters done and the total; false cancels the export.
    if (progress && !progress(i + 1, total)) return Failed(Cancelled());
  }
  if (!file.Commit()) return Failed(WriteFailure(file.Error()));
  result.ok = true;
  return result;
}

// AddAll adds it first and stored, as the EPUB container requires.
constexpr char kMimetype[] = "application/epub+zip";

constexpr char kContainer[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
    "  <rootfiles>\n"
    "    <rootfile full-path=\"OEBPS/content.opf\" "
    "media-type=\"application/oebps-package+xml\"/>\n"
    "  </rootfiles>\n"
    "</container>\n";

// The 2em indent on p is why WithoutIndent removes the text's own leading spaces.
constexpr char kStyle[] =
    "body { margin: 0 4%; line-height: 1.7; }\n"
    "h1, h2 { text-align: center; margin: 1em 0; }\n"
    "p { text-indent: 2em; margin: 0.5em 0; }\n"
    "p.author, p.missing { text-indent: 0; text-align: center; }\n"
    "div.cover { text-align: center; }\n"
    "div.cover img { max-width: 100%; max-height: 90vh; }\n";

struct ImageType {
  const char* mediaType;
  const char* fileName;
};

// The cover's type from its first bytes: the image types every reading system shows.
std::optional<ImageType> CoverType(std::string_view bytes) {
  // Known by magic bytes; any other image type leaves the book without a cover, and no cover file
  // is added.
  if (bytes.substr(0, 3) == "\xFF\xD8\xFF") return ImageType{"image/jpeg", "cover.jpg"};
  if (bytes.substr(0, 8) == "\x89PNG\r\n\x1A\n") return ImageType{"image/png", "cover.png"};
  if (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a") {
    return ImageType{"image/gif", "cover.gif"};
  }
  return std::nullopt;
}

std::string ChapterFileName(std::size_t i) {
  char name[32];
  // Index 0 gives "c00001.xhtml"; names stay five digits wide up to 99999 chapters.
  std::snprintf(name, sizeof name, "c%05zu.xhtml", i + 1);
  return name;
}

// The identifier's text: the id's bytes that are no URN characters as "%XX".
std::string BookUrn(const ExportBook& book) {
  // The id is used when there is one, otherwise the title; each UTF-8 byte outside letters,
  // digits, "-", "." and "_" is percent-encoded, so a space becomes "%20".
  const bool byId = !book.id.empty();
  std::string urn = byId ? "urn:zorvik:book:" : "urn:zorvik:title:";
  for (char c : text::GbkToUtf8(byId ? book.id : book.title)) {
    if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_') {
      urn += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      urn += hex;
    }
  }
  return urn;
}

// styleSheet is relative to the page: chapters under text/ pass "../style.css".
void PageHead(std::string& out, std::string_view title, std::string_view styleSheet) {
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE html>\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
      "xml:lang=\"zh\" lang=\"zh\">\n<head>\n<title>";
  AppendEscaped(out, title);
  out += "</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"";
  out += styleSheet;
  out += "\"/>\n</head>\n<body>\n";
}

void PageFoot(std::string& out) { out += "</body>\n</html>\n"; }

void AppendElement(std::string& out, std::string_view open, std::string_view text,
                   std::string_view close) {
  out += open;
  AppendEscaped(out, text);
  out += close;
}

void AppendParagraphs(std::string& out, const std::vector<std::string>& lines) {
  // Each non-empty line becomes a paragraph; the blank lines that mark paragraph gaps are dropped.
  for (const std::string& line : lines) {
    const std::string_view paragraph = WithoutIndent(line);
    if (!paragraph.empty()) AppendElement(out, "<p>", paragraph, "</p>\n");
  }
}

// The book as an EPUB: the fixed files as buffers, every other file made when libzip reads it
// as the archive is closed, one at a time, so that only one chapter's text is held.
class EpubWriter {
 public:
  // now_ is read once, so every file's time in the archive and the package's modified time agree.
  EpubWriter(const ExportBook& book, const ExportProgress& progress)
      : book_(book),
        progress_(progress),
        now_(std::time(nullptr)),
        title_(BookTitle(book)),
        urn_(BookUrn(book)),
        cover_(CoverType(book.cover)),
        missing_(book.chapters.size(), false) {}

  ExportResult Write(const fs::path& out) {
    int code = 0;
    // libzip writes the archive to a new file beside `out` and renames it over `out` when it is
    // whole; a failure removes the new file.
    zip_t* archive = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // zip_open reports only an error code, which is turned into a zip_error to build the message.
    if (archive == nullptr) {
      zip_error_t error;
      zip_error_init_with_code(&error, code);
      std::string message = ZipFailure(&error);
      zip_error_fini(&error);
      return Failed(std::move(message));
    }
    if (!AddAll(archive)) {
      std::string message = ZipFailure(zip_get_error(archive));
      zip_discard(archive);
      return Failed(std::move(message));
    }
    if (zip_close(archive) != 0) {
      // A failure recorded while making a file (a chapter unreadable, a cancel, no memory) is
      // preferred to libzip's own read error.
      std::string message = failure_.empty() ? ZipFailure(zip_get_error(archive)) : failure_;
      zip_discard(archive);
      return Failed(std::move(message));
    }
    ExportResult result;
    result.ok = true;
    // missing_ is filled while zip_close makes the chapters, so it is read only after a successful
    // close.
    for (std::size_t i = 0; i < missing_.size(); ++i) {
      if (missing_[i]) result.missing.push_back(book_.chapters[i].title);
    }
    return result;
  }

 private:
  enum class Part { kPackage, kNcx, kNav, kTitlePage, kChapter };

  // A file made when it is read. Its size is kept once known: libzip asks for it before and
  // after reading.
  struct LazyFile {
    LazyFile(EpubWriter* w, Part p, std::size_t c) : writer(w), part(p), chapter(c) {
      zip_error_init(&error);
    }
    ~LazyFile() { zip_error_fini(&error); }
    EpubWriter* writer;
    Part part;
    std::size_t chapter;
    std::optional<zip_uint64_t> size;
    zip_uint64_t read = 0;
    zip_error_t error;
  };

  bool AddAll(zip_t* archive) {
    // The cover's buffer points into book_.cover rather than holding a copy, so those bytes must
    // stay alive until zip_close, as they do through Write.
    if (!AddBuffer(archive, "mimetype", kMimetype, sizeof kMimetype - 1, true) ||
        !AddBuffer(archive, "META-INF/container.xml", kContainer, sizeof kContainer - 1, false) ||
        !AddLazy(archive, "OEBPS/content.opf", Part::kPackage) ||
        !AddBuffer(archive, "OEBPS/style.css", kStyle, sizeof kStyle - 1, false) ||
        (cover_ && !AddBuffer(archive, std::string("OEBPS/") + cover_->fileName, book_.cover.data(),
                              book_.cover.size(), true)) ||
        !AddLazy(archive, "OEBPS/title.xhtml", Part::kTitlePage) ||
        !AddLazy(archive, "OEBPS/nav.xhtml", Part::kNav) ||
        !AddLazy(archive, "OEBPS/toc.ncx", Part::kNcx)) {
      return false;
    }
    for (std::size_t i = 0; i < book_.chapters.size(); ++i) {
      if (!AddLazy(archive, "OEBPS/text/" + ChapterFileName(i), Part::kChapter, i)) return false;
    }
    return true;
  }

  // Stored: the "mimetype" file, which must be, and images, which deflate does not shrink.
  static bool Add(zip_t* archive, const std::string& name, zip_source_t* source, bool stored) {
    // When the archive does not take the source, the source is freed here; deflate uses level 6.
    if (source == nullptr) return false;
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      return false;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    return stored ? zip_set_file_compression(archive, at, ZIP_CM_STORE, 0) == 0
                  : zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 6) == 0;
  }

  static bool AddBuffer(zip_t* archive, const std::string& name, const void* data, std::size_t size,
                        bool stored) {
    return Add(archive, name, zip_source_buffer(archive, data, size, 0), stored);
  }

  bool AddLazy(zip_t* archive, const std::string& name, Part part, std::size_t chapter = 0) {
    // emplace_back on a deque leaves earlier elements in place, so the address handed to libzip
    // stays valid.
    LazyFile& file = files_.emplace_back(this, part, chapter);
    return Add(archive, name, zip_source_function(archive, &EpubWriter::Read, &file), false);
  }

  static zip_int64_t Read(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& file = *static_cast<LazyFile*>(state);
    EpubWriter& writer = *file.writer;
    switch (command) {
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
      // Stat builds the file when its size is not known yet; an open right after it then reuses
      // those bytes, because Make returns at once for the file already made.
      case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &file.error);
        if (st == nullptr || (!file.size && !writer.Make(file))) return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        st->size = *file.size;
        st->mtime = writer.now_;
        return sizeof *st;
      }
      case ZIP_SOURCE_OPEN:
        file.read = 0;
        return writer.Make(file) ? 0 : -1;
      case ZIP_SOURCE_READ: {
        // Reading is allowed only while this file's bytes are the current ones; otherwise it
        // reports an internal error.
        if (writer.made_ != &file) {
          zip_error_set(&file.error, ZIP_ER_INTERNAL, 0);
          return -1;
        }
        // Gives at most what is left; 0 marks the end of the file.
        const zip_uint64_t n = std::min<zip_uint64_t>(length, writer.bytes_.size() - file.read);
        std::memcpy(data, writer.bytes_.data() + file.read, n);
        file.read += n;
        return static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE:
        if (writer.made_ == &file) writer.made_ = nullptr;
        return 0;
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&file.error, data, length);
      // Nothing to free: the deque owns every LazyFile.
      case ZIP_SOURCE_FREE:
        return 0;
      default:
        zip_error_set(&file.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }

  // Makes the file's bytes, in place of the last file's. C++ errors stop at libzip's edge.
  bool Make(LazyFile& file) {
    // Only one file's bytes are held. If libzip makes file A, then file B, and then opens A again,
    // A is made again from scratch.
    if (made_ == &file) return true;
    made_ = nullptr;
    bytes_.clear();
    bool made = false;
    try {
      made = Compose(file);
    } catch (const std::exception&) {
      // Any C++ exception, memory exhaustion included, is recorded as out of memory and reaches
      // libzip only as a read error.
      failure_ = Failure("内存不足", "");
    }
    if (!made) {
      zip_error_set(&file.error, ZIP_ER_READ, 0);
      return false;
    }
    file.size = bytes_.size();
    made_ = &file;
    return true;
  }

  bool Compose(const LazyFile& file) {
    switch (file.part) {
      case Part::kPackage:
        Package();
        return true;
      case Part::kNcx:
        Ncx();
        return true;
      case Part::kNav:
        Nav();
        return true;
      case Part::kTitlePage:
        TitlePage();
        return true;
      case Part::kChapter:
        return Chapter(file.chapter);
    }
    return false;
  }

  // The manifest lists the navigation page, the NCX, the style sheet, the cover, the title page
  // and every chapter, with ids c1, c2 and so on matching the file names. The spine runs from the
  // title page through the chapters in order.
  void Package() {
    std::string& out = bytes_;
    out +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
        "unique-identifier=\"book-id\" xml:lang=\"zh\">\n"
        "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
    AppendElement(out, "<dc:identifier id=\"book-id\">", urn_, "</dc:identifier>\n");
    AppendElement(out, "<dc:title>", title_, "</dc:title>\n");
    if (const std::string author = PlainLine(book_.author); !author.empty()) {
      AppendElement(out, "<dc:creator>", author, "</dc:creator>\n");
    }
    out += "<dc:language>zh</dc:language>\n";
    if (const auto introduction = MarkupLines(book_.introduction); !introduction.empty()) {
      // The introduction's paragraphs are joined by line feeds into one description.
      std::string joined;
      for (const std::string& line : introduction) {
        const std::string_view paragraph = WithoutIndent(line);
        if (paragraph.empty()) continue;
        if (!joined.empty()) joined += '\n';
        joined += paragraph;
      }
      AppendElement(out, "<dc:description>", joined, "</dc:description>\n");
    }
    char modified[32];
    std::tm utc{};
    ::gmtime_r(&now_, &utc);
    // UTC to the second, ending in "Z".
    std::strftime(modified, sizeof modified, "%Y-%m-%dT%H:%M:%SZ", &utc);
    out += "<meta property=\"dcterms:modified\">" + std::string(modified) + "</meta>\n";
    // Reading systems of EPUB 2 find the cover by this line.
    if (cover_) out += "<meta name=\"cover\" content=\"cover-image\"/>\n";
    out +=
        "</metadata>\n<manifest>\n"
        "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
        "properties=\"nav\"/>\n"
        "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
        "<item id=\"style\" href=\"style.css\" media-type=\"text/css\"/>\n";
    if (cover_) {
      out += "<item id=\"cover-image\" href=\"" + std::string(cover_->fileName) +
             "\" media-type=\"" + cover_->mediaType + "\" properties=\"cover-image\"/>\n";
    }
    out += "<item id=\"title-page\" href=\"title.xhtml\" media-type=\"application/xhtml+xml\"/>\n";
    for (std::size_t i = 0; i < book_.chapters.size(); ++i) {
      out += "<item id=\"c" + std::to_string(i + 1) + "\" href=\"text/" + ChapterFileName(i) +
             "\" media-type=\"application/xhtml+xml\"/>\n";
    }
    out += "</manifest>\n<spine toc=\"ncx\">\n<itemref idref=\"title-page\"/>\n";
    for (std::size_t i = 0; i < book_.chapters.size(); ++i) {
      out += "<itemref idref=\"c" + std::to_string(i + 1) + "\"/>\n";
    }
    out += "</spine>\n</package>\n";
  }

  void Ncx() {
    std::string& out = bytes_;
    out +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\" "
        "xml:lang=\"zh\">\n<head>\n";
    AppendElement(out, "<meta name=\"dtb:uid\" content=\"", urn_, "\"/>\n");
    out +=
        "<meta name=\"dtb:depth\" content=\"1\"/>\n"
        "<meta name=\"dtb:totalPageCount\" content=\"0\"/>\n"
        "<meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n</head>\n";
    AppendElement(out, "<docTitle><text>", title_, "</text></docTitle>\n<navMap>\n");
    // The title page has playOrder 1, and chapter i has i + 2.
    NavPoint(0, title_, "title.xhtml");
    for (std::size_t i = 0; i < book_.chapters.size(); ++i) {
      NavPoint(i + 1, ChapterTitle(book_, i), "text/" + ChapterFileName(i));
    }
    out += "</navMap>\n</ncx>\n";
  }

  void NavPoint(std::size_t n, std::string_view label, const std::string& href) {
    // n is 0 for the title page, so ids and playOrder start at p1 and 1. The label is escaped but
    // the href is not, since these file names hold no special characters.
    const std::string number = std::to_string(n + 1);
    bytes_ += "<navPoint id=\"p" + number + "\" playOrder=\"" + number + "\">";
    AppendElement(bytes_, "<navLabel><text>", label, "</text></navLabel>");
    bytes_ += "<content src=\"" + href + "\"/></navPoint>\n";
  }

  // The EPUB 3 navigation page: the title page, then every chapter.
  void Nav() {
    std::string& out = bytes_;
    PageHead(out, "目录", "style.css");
    out += "<nav epub:type=\"toc\" id=\"toc\">\n<h1>目录</h1>\n<ol>\n";
    AppendElement(out, "<li><a href=\"title.xhtml\">", title_, "</a></li>\n");
    for (std::size_t i = 0; i < book_.chapters.size(); ++i) {
      AppendElement(out, "<li><a href=\"text/" + ChapterFileName(i) + "\">", ChapterTitle(book_, i),
                    "</a></li>\n");
    }
    out += "</ol>\n</nav>\n";
    PageFoot(out);
  }

  void TitlePage() {
    std::string& out = bytes_;
    PageHead(out, title_, "style.css");
    if (cover_) {
      out += "<div class=\"cover\"><img src=\"" + std::string(cover_->fileName) +
             "\" alt=\"封面\"/></div>\n";
    }
    AppendElement(out, "<h1>", title_, "</h1>\n");
    if (const std::string author = PlainLine(book_.author); !author.empty()) {
      AppendElement(out, "<p class=\"author\">作者：", author, "</p>\n");
    }
    if (const auto introduction = MarkupLines(book_.introduction); !introduction.empty()) {
      out += "<h2>内容简介</h2>\n";
      AppendParagraphs(out, introduction);
    }
    PageFoot(out);
  }

  bool Chapter(std::size_t i) {
    // An unreadable file records its failure, which zip_close then reports.
    const ChapterFile chapter = ReadChapter(book_.chapters[i].textFile);
    if (chapter.state == ChapterState::kFailed) {
      failure_ = ReadFailure(book_, i, chapter.error);
      return false;
    }
    const std::string title = ChapterTitle(book_, i);
    PageHead(bytes_, title, "../style.css");
    AppendElement(bytes_, "<h2>", title, "</h2>\n");
    if (chapter.state == ChapterState::kMissing) {
      // missing_ is set only here, so it fills as libzip makes each chapter.
      missing_[i] = true;
      AppendElement(bytes_, "<p class=\"missing\">", kMissingNote, "</p>\n");
    } else {
      AppendParagraphs(bytes_, MarkupLines(chapter.bytes));
    }
    PageFoot(bytes_);
    // reported_ keeps a chapter made a second time from being reported again; a false answer
    // records the cancel and fails zip_close.
    if (progress_ && i + 1 > reported_) {
      reported_ = i + 1;
      if (!progress_(reported_, book_.chapters.size())) {
        failure_ = Cancelled();
        return false;
      }
    }
    return true;
  }

  std::string ZipFailure(zip_error_t* error) const {
    // System errors get the same wording as the text export; any other error uses libzip's
    // message.
    if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0) {
      return WriteFailure(zip_error_code_system(error));
    }
    return Failure("无法写入文件", zip_error_strerror(error));
  }

  // book_ and progress_ are references: both must outlive the writer, as they do within
  // ExportBookTo.
  const ExportBook& book_;
  const ExportProgress& progress_;
  const std::time_t now_;
  const std::string title_;
  const std::string urn_;
  const std::optional<ImageType> cover_;
  std::deque<LazyFile> files_;  // libzip holds their addresses
  const LazyFile* made_ = nullptr;
  std::string bytes_;  // the bytes of the file made last
  std::vector<bool> missing_;
  std::size_t reported_ = 0;
  std::string failure_;  // why a file could not be made (GBK)
};

}  // namespace

std::vector<std::string> MarkupLines(std::string_view gbk) {
  // utf8 keeps alive the bytes that the reader's view points at for as long as Lines runs.
  const std::string utf8 = text::GbkToUtf8(gbk);
  return MarkupReader(utf8).Lines();
}

ExportResult ExportBookTo(const ExportBook& book, ExportFormat format, const fs::path& out,
                          const ExportProgress& progress) {
  // libzip would say only that the operation is not supported.
  std::error_code ignored;
  if (fs::is_directory(out, ignored)) return Failed(WriteFailure(EISDIR));
  switch (format) {
    case ExportFormat::kTxtUtf8:
      return ExportText(book, false, out, progress);
    case ExportFormat::kTxtGbk:
      return ExportText(book, true, out, progress);
    case ExportFormat::kEpub:
      return EpubWriter(book, progress).Write(out);
  }
  // Reached only for a format value outside the three kinds.
  return Failed(Failure("未知的格式", ""));
}

}  // namespace zorvik::reader
