/*
 * Turns the update description's bytes into an UpdateReading: DecodeXmlDocument yields UTF-8,
 * pugixml parses it in place, and the attributes of 最新版本/版本信息 are converted to GBK. Each failing
 * stage maps to its own status with an empty description. NewVersionMessage builds the user's text
 * from a description that was read.
 */
#include "service/UpdateDescription.h"

#include <pugixml.hpp>

#include "service/XmlText.h"
#include "text/Gbk.h"
#include "text/Text.h"

namespace zorvik::service {
namespace {

// Every "#HHF" that starts on a character (never on the second byte of a two-byte one)
// becomes a line break.
std::string NotesWithLineBreaks(std::string_view notes) {
  return text::ReplaceAll(notes, "#HHF", "\r\n");
}

}  // namespace

UpdateReading ReadUpdateDescription(std::string_view bytes) {
  // No bytes at all are reported before any decoding is tried.
  if (bytes.empty()) return {UpdateReadStatus::kEmpty, {}};
  XmlText text = DecodeXmlDocument(bytes);
  switch (text.status) {
    case XmlTextStatus::kUnknownEncoding:
      return {UpdateReadStatus::kUnknownEncoding, {}};
    case XmlTextStatus::kBadBytes:
      return {UpdateReadStatus::kBadBytes, {}};
    case XmlTextStatus::kDecoded:
      break;
  }

  pugi::xml_document doc;
  // Parsing in place works inside text.utf8, which stays alive until the attributes have been
  // copied out as GBK.
  const pugi::xml_parse_result parsed = doc.load_buffer_inplace(
      text.utf8.data(), text.utf8.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) return {UpdateReadStatus::kNotWellFormed, {}};

  // The root element, then its first child of that name.
  const pugi::xml_node info = doc.child("最新版本").child("版本信息");
  const pugi::xml_attribute version = info.attribute("版本号");
  // A missing element gives an empty node whose attribute is empty too, so it lands here as well;
  // without 版本号 the other attributes do not count.
  if (!version) return {UpdateReadStatus::kNoVersionInfo, {}};
  auto read = [&info](const char* attribute) {
    // A missing attribute reads as empty text, so name, notes or address may be empty while the
    // status is kRead.
    return text::Utf8ToGbk(info.attribute(attribute).as_string());
  };
  return {
      UpdateReadStatus::kRead,
      {text::Utf8ToGbk(version.as_string()), read("版本名称"), read("升级说明"), read("下载地址")}};
}

const char* ToString(UpdateReadStatus status) {
  switch (status) {
    case UpdateReadStatus::kRead:
      return "read";
    case UpdateReadStatus::kEmpty:
      return "empty";
    case UpdateReadStatus::kUnknownEncoding:
      return "unknown encoding";
    case UpdateReadStatus::kBadBytes:
      return "bad bytes";
    case UpdateReadStatus::kNotWellFormed:
      return "not well-formed";
    case UpdateReadStatus::kNoVersionInfo:
      return "no version information";
  }
  // Reached only for a value that is none of the enumerators.
  return "?";
}

std::string NewVersionMessage(const UpdateDescription& d) {
  // Version 2.1 named Beta with notes "a#HHFb" gives a line break, the version line, the notes
  // heading, then "a" and "b" on separate lines.
  return text::Gbk("\r\n发现有新的版本 ") + d.version + " " + d.name +
         text::Gbk("\r\n更新说明：\r\n") + NotesWithLineBreaks(d.notes);
}

}  // namespace zorvik::service
