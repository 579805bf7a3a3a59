#include "service/XmlText.h"

#include <iconv.h>

#include <cerrno>

namespace zorvik::service {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

// XML's EncName: a letter, then letters, digits, ".", "_" and "-".
bool IsEncodingName(std::string_view name) {
  if (name.empty()) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!letter(name.front())) return false;
  for (char c : name) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

// The iconv name for a declared encoding. Windows reads every name of the simplified Chinese
// code page as GBK, so a GBK document that calls itself gb2312 keeps its characters.
std::string IconvName(std::string_view declared) {
  const std::string name = LowerAscii(declared);
  for (const char* gbk : {"gbk", "gb2312", "x-gbk", "cp936", "ms936", "windows-936", "euc-cn"}) {
    if (name == gbk) return "GBK";
  }
  return name;
}

enum class Conversion { kDone, kUnknown, kBad };

// The whole input converted to UTF-8, or nothing at the first byte that is no character.
Conversion ToUtf8(const std::string& from, std::string_view in, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return Conversion::kUnknown;
  out.assign(in.size() + in.size() / 2 + 16, '\0');
  char* inp = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char* outp = out.data();
  size_t outLeft = out.size();
  Conversion result = Conversion::kDone;
  bool flushing = false;  // all input read: write what a stateful encoding still holds
  while (true) {
    const size_t r = flushing ? iconv(cd, nullptr, nullptr, &outp, &outLeft)
                              : iconv(cd, &inp, &inLeft, &outp, &outLeft);
    if (r != static_cast<size_t>(-1)) {
      if (flushing) break;
      flushing = true;
      continue;
    }
    if (errno != E2BIG) {
      result = Conversion::kBad;
      break;
    }
    const size_t used = static_cast<size_t>(outp - out.data());
    out.resize(out.size() * 2);
    outp = out.data() + used;
    outLeft = out.size() - used;
  }
  out.resize(static_cast<size_t>(outp - out.data()));
  iconv_close(cd);
  return result;
}

// The encoding name of the document's XML declaration as written; empty when there is none.
std::string DeclaredEncoding(std::string_view bytes) {
  if (bytes.size() < 6 || bytes.substr(0, 5) != "<?xml" || !IsSpace(bytes[5])) return {};
  const size_t end = bytes.find("?>");
  if (end == std::string_view::npos) return {};
  const std::string_view decl = bytes.substr(0, end);
  size_t at = decl.find("encoding");
  if (at == std::string_view::npos || !IsSpace(decl[at - 1])) return {};
  at += 8;
  while (at < decl.size() && IsSpace(decl[at])) ++at;
  if (at >= decl.size() || decl[at] != '=') return {};
  ++at;
  while (at < decl.size() && IsSpace(decl[at])) ++at;
  if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\'')) return {};
  const char quote = decl[at];
  const size_t close = decl.find(quote, at + 1);
  if (close == std::string_view::npos) return {};
  return std::string(decl.substr(at + 1, close - at - 1));
}

}  // namespace

XmlText DecodeXmlDocument(std::string_view bytes) {
  std::string from;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.remove_prefix(3);
    from = "UTF-8";
  } else if (bytes.substr(0, 2) == "\xFF\xFE") {
    bytes.remove_prefix(2);
    from = "UTF-16LE";
  } else if (bytes.substr(0, 2) == "\xFE\xFF") {
    bytes.remove_prefix(2);
    from = "UTF-16BE";
  } else {
    const std::string declared = DeclaredEncoding(bytes);
    if (!declared.empty() && !IsEncodingName(declared)) return {XmlTextStatus::kBadBytes, {}};
    from = declared.empty() ? "UTF-8" : IconvName(declared);
  }

  XmlText text;
  switch (ToUtf8(from, bytes, text.utf8)) {
    case Conversion::kUnknown:
      return {XmlTextStatus::kUnknownEncoding, {}};
    case Conversion::kBad:
      return {XmlTextStatus::kBadBytes, {}};
    case Conversion::kDone:
      break;
  }
  if (text.utf8.find('\0') != std::string::npos) return {XmlTextStatus::kBadBytes, {}};
  return text;
}

}  // namespace zorvik::service
