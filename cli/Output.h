#pragma once
// What zorvik-cli prints: records as tab-separated lines under a header line, or as JSON, and
// the site's markup turned into plain text. Everything here is UTF-8.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::cli {

// One cell of a record: its name (the table's header, the JSON key) and its text. A number is
// written as one in JSON.
struct Field {
  std::string name;
  std::string value;
  bool number = false;
};
using Record = std::vector<Field>;

// The cell as a table holds it: a backslash, tab, carriage return or line break written as
// "\\", "\t", "\r" or "\n".
std::string TableCell(std::string_view text);

// The records under a header line of the first one's names; nothing for no records.
std::string Table(const std::vector<Record>& records);

// One record as a table of two columns, "field" and "value", a line per field.
std::string FieldTable(const Record& record);

// A JSON string, quotes included: '"', '\\' and control characters escaped.
std::string JsonString(std::string_view utf8);
std::string JsonObject(const Record& record);
// An array of objects, "[]" for none. Each ends without a line break.
std::string JsonArray(const std::vector<Record>& records);

// Markup as plain text: line breaks and paragraphs as line breaks, other tags dropped, the
// common entities decoded, blanks at both ends of each line gone, at most one empty line in a
// row and none at either end.
std::string PlainText(std::string_view utf8Html);

}  // namespace zorvik::cli
