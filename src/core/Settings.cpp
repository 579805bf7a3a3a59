#include "core/Settings.h"

#include <cstdlib>

#include "text/Gbk.h"

namespace zorvik::core {
namespace {

// A base address as every path is appended to it: without a "/" at its end, so that
// "http://host/" asks for the same pages as "http://host".
std::string WithoutTrailingSlash(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace

Settings Settings::Defaults() {
  Settings s;
  s.siteBase = "http://127.0.0.1:" + std::to_string(kDemoSitePort);
  s.serviceBase = "http://127.0.0.1:" + std::to_string(kDemoServicePort);
  s.collectComment = text::Gbk("<!--采集数据请加qq:800088088//-->");
  return s;
}

Settings Settings::FromEnvironment() {
  Settings s = Defaults();
  if (const char* v = std::getenv("ZORVIK_SITE_BASE"); v && *v)
    s.siteBase = WithoutTrailingSlash(v);
  if (const char* v = std::getenv("ZORVIK_SERVICE_BASE"); v && *v) {
    s.serviceBase = WithoutTrailingSlash(v);
  }
  if (const char* v = std::getenv("ZORVIK_COLLECT_COMMENT")) s.collectComment = text::Utf8ToGbk(v);
  if (const char* v = std::getenv("ZORVIK_DOWNLOAD_PAUSE_MS"); v && *v) {
    char* end = nullptr;
    const long ms = std::strtol(v, &end, 10);
    if (end && *end == '\0' && ms >= 0 && ms <= 60000) s.downloadPauseMs = static_cast<int>(ms);
  }
  return s;
}

}  // namespace zorvik::core
