/*
 * Turns records into tab-separated tables with escaped cells or into JSON objects and arrays, and
 * turns a chapter's HTML into plain text. PlainText works in two steps: Unmarked drops tags,
 * turning the line-breaking ones into breaks, decodes the entities it knows and drops carriage
 * returns; then each line is trimmed and each run of blank lines becomes one. A Field's number
 * flag makes the JSON writers copy its value unquoted.
 */
#include "Output.h"

#include <cstdio>
#include <cstdlib>

namespace zorvik::cli {
namespace {

// A code point as UTF-8.
std::string Utf8(unsigned long c) {
  // Encodes by range: one byte below 0x80, two below 0x800, three below 0x10000, else four; 0x4E2D
  // gives E4 B8 AD. Entity passes only code points up to 0x10FFFF that are no surrogates.
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// The entity's text (name without '&' and ';'), or nothing for one we do not know.
std::string Entity(std::string_view name) {
  if (name == "nbsp") return " ";
  if (name == "amp") return "&";
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  if (name == "quot") return "\"";
  if (name == "apos") return "'";
  // Numeric references are decimal or, after x or X, hex: "#65" and "#x41" both give "A". Empty
  // digits, trailing text, zero, surrogates and values above 0x10FFFF give nothing, and the '&' is
  // then kept as text.
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits(name.substr(hex ? 2 : 1));
    char* end = nullptr;
    const unsigned long c = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    if (!digits.empty() && !*end && c > 0 && c <= 0x10FFFF && !surrogate) return Utf8(c);
  }
  return {};
}

// Tags that end a line: line breaks, paragraphs and blocks.
bool BreaksLine(std::string_view tag) {
  std::string name;
  // Reads the name after an optional '/' up to the first byte that is no ASCII letter or digit,
  // lowered: "BR/" gives "br", "/DIV" gives "div", and "pre" breaks nothing. Opening and closing
  // tags alike break a line.
  for (char c : tag.substr(tag.starts_with('/') ? 1 : 0)) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) break;
    name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return name == "br" || name == "p" || name == "div" || name == "li";
}

// Markup with tags and entities replaced, lines as they come.
std::string Unmarked(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    if (c == '<') {
      const std::size_t end = html.find('>', i);
      if (end == std::string_view::npos) break;  // a tag cut off ends the text
      if (BreaksLine(html.substr(i + 1, end - i - 1))) out += '\n';
      i = end;
    } else if (c == '&') {
      const std::size_t end = html.find(';', i);
      // An entity is tried only when ';' lies at most 10 bytes on, so a stray '&' in text does not
      // swallow what follows; when none is decoded the '&' is kept and reading goes on at the next
      // byte.
      const std::string text = end != std::string_view::npos && end - i <= 10
                                   ? Entity(html.substr(i + 1, end - i - 1))
                                   : std::string();
      if (text.empty()) {
        out += c;
      } else {
        out += text;
        i = end;
      }
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

// The line without blanks at either end: spaces, tabs and the ideographic space.
std::string_view Trimmed(std::string_view line) {
  constexpr std::string_view kIdeographic = "\xE3\x80\x80";
  for (;;) {
    if (line.starts_with(' ') || line.starts_with('\t')) {
      line.remove_prefix(1);
    } else if (line.starts_with(kIdeographic)) {
      line.remove_prefix(kIdeographic.size());
    } else if (line.ends_with(' ') || line.ends_with('\t')) {
      line.remove_suffix(1);
    } else if (line.ends_with(kIdeographic)) {
      line.remove_suffix(kIdeographic.size());
    } else {
      return line;
    }
  }
}

}  // namespace

std::string TableCell(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Table(const std::vector<Record>& records) {
  // No records give no header either, so an empty result prints nothing. The header is the first
  // record's names, so columns line up only when every record has the same fields in the same
  // order.
  if (records.empty()) return {};
  std::string out;
  auto line = [&out](const Record& r, bool header) {
    for (std::size_t i = 0; i < r.size(); ++i) {
      if (i) out += '\t';
      out += TableCell(header ? r[i].name : r[i].value);
    }
    out += '\n';
  };
  line(records.front(), true);
  for (const Record& r : records) line(r, false);
  return out;
}

std::string FieldTable(const Record& record) {
  std::vector<Record> rows;
  for (const Field& f : record) rows.push_back({{"field", f.name}, {"value", f.value}});
  return Table(rows);
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string JsonObject(const Record& record) {
  std::string out = "{";
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (i) out += ',';
    out += JsonString(record[i].name) + ':';
    // A number's value is written raw, so it must already be valid JSON number text.
    out += record[i].number ? record[i].value : JsonString(record[i].value);
  }
  return out + "}";
}

std::string JsonArray(const std::vector<Record>& records) {
  std::string out = "[";
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i) out += ',';
    out += JsonObject(records[i]);
  }
  return out + "]";
}

std::string PlainText(std::string_view utf8Html) {
  const std::string text = Unmarked(utf8Html);
  std::string out;
  int emptyLines = 0;
  std::size_t at = 0;
  // The <= also reads a last line with no break after it. "<p>a</p>\n\n<p>b</p>" unmarks into the
  // lines "", "a", three empty, "b", "", and gives "a\n\nb": blank lines at either end vanish, and
  // a run inside becomes one.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = Trimmed(std::string_view(text).substr(at, end - at));
    if (line.empty()) {
      ++emptyLines;
    } else {
      if (!out.empty()) out += emptyLines > 0 ? "\n\n" : "\n";
      out += line;
      emptyLines = 0;
    }
    at = end + 1;
  }
  return out;
}

}  // namespace zorvik::cli
