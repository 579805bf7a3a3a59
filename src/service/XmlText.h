#pragma once
// An XML document's bytes as UTF-8, decoded by the encoding it declares, for an XML library
// that reads only Unicode. A byte order mark wins over the declaration; a document that
// declares nothing is UTF-8.

#include <string>
#include <string_view>

namespace zorvik::service {

enum class XmlTextStatus {
  kDecoded,
  kUnknownEncoding,  // the declared encoding is none we can decode
  kBadBytes,         // bytes that are no text in that encoding, or a zero character
};

struct XmlText {
  XmlTextStatus status = XmlTextStatus::kDecoded;
  std::string utf8;
};

XmlText DecodeXmlDocument(std::string_view bytes);

}  // namespace zorvik::service
