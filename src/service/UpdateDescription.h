#pragma once
// The service host's update description: an XML document whose root 最新版本 holds the
// element 版本信息 with the newest version's attributes.

#include <string>
#include <string_view>

namespace zorvik::service {

// The attributes of 最新版本/版本信息, as GBK with XML's entities decoded. An attribute that is
// missing reads as empty text.
struct UpdateDescription {
  std::string version;          // 版本号
  std::string name;             // 版本名称
  std::string notes;            // 升级说明; "#HHF" stands for a line break
  std::string downloadAddress;  // 下载地址
  bool operator==(const UpdateDescription&) const = default;
};

enum class UpdateReadStatus {
  kRead,
  kEmpty,            // no bytes at all
  kUnknownEncoding,  // declared in an encoding we cannot decode
  kBadBytes,         // bytes that are no text in the declared encoding
  kNotWellFormed,    // the XML does not parse
  kNoVersionInfo,    // no 最新版本/版本信息 element, or no 版本号 on it
};

struct UpdateReading {
  UpdateReadStatus status = UpdateReadStatus::kEmpty;
  UpdateDescription description;  // filled when status is kRead
};

UpdateReading ReadUpdateDescription(std::string_view bytes);

// For test output.
const char* ToString(UpdateReadStatus status);

// The text that tells the user about a newer version (GBK):
// "\r\n发现有新的版本 <version> <name>\r\n更新说明：\r\n<notes>", each "#HHF" of the notes a
// line break.
std::string NewVersionMessage(const UpdateDescription& description);

}  // namespace zorvik::service
