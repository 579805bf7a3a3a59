#pragma once
// libcurl, linked, behind a table of its functions, which the fetch routines call through.
// The library is checked and initialised once, on the first use (or the preload at start): a
// libcurl older than the oldest this program was written for gives one clear line on standard
// error, and every fetch then fails as an unreachable server does, rather than misbehaving.

#include <curl/curl.h>

namespace zorvik::net {

// The oldest libcurl whose options the fetch routines use (CURLOPT_PROTOCOLS_STR among them).
inline constexpr unsigned kOldestCurl = 0x075500;  // 7.85.0

struct CurlApi {
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_cleanup) multi_cleanup;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
  decltype(&curl_url) url;
  decltype(&curl_url_cleanup) url_cleanup;
  decltype(&curl_url_set) url_set;
  decltype(&curl_url_get) url_get;
  decltype(&curl_free) free;
  decltype(&curl_getdate) getdate;
};

// The library, checked and initialised once; nullptr when it is too old or cannot be
// initialised (said once on standard error).
const CurlApi* Curl();

// Says once on standard error that libcurl refused an option the fetch routines set.
void ReportRefusedOption(CURLoption option, CURLcode code);

}  // namespace zorvik::net
