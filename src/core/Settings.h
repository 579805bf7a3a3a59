#pragma once
// The program's fixed settings, with the environment overrides for tests and other sites.

#include <string>

namespace zorvik::core {

struct Settings {
  std::string siteBase;        // the novel site, "http://host[:port]" or "https://..."
  std::string serviceBase;     // the service host, likewise
  std::string collectComment;  // the chapter lists' data-collection comment, GBK
  std::string version = "1.0";
  // A whole-book download's pause between one request and the next on each of its two lines.
  int downloadPauseMs = 300;

  // The compiled-in values (the bundled demo site on loopback).
  static Settings Defaults();
  // Defaults overridden by ZORVIK_SITE_BASE, ZORVIK_SERVICE_BASE (a "/" at their end is
  // dropped), ZORVIK_COLLECT_COMMENT (the comment given in UTF-8) and
  // ZORVIK_DOWNLOAD_PAUSE_MS (0 to 60000).
  static Settings FromEnvironment();
};

// Default ports of the demo site; README command 1 starts it there.
inline constexpr int kDemoSitePort = 18631;
inline constexpr int kDemoServicePort = 18632;

}  // namespace zorvik::core
