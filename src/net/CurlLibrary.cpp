/*
 * Wraps the linked libcurl in a table of its functions, built once: Curl() runs Load on first use,
 * which checks the library's version against kOldestCurl and calls curl_global_init before handing
 * out the table. A failed check is remembered as nullptr, so every later call gets the same answer
 * without a second message.
 */
#include "net/CurlLibrary.h"

#include <atomic>
#include <cstdio>

namespace zorvik::net {

namespace {

const CurlApi* Load() {
  // A static local, so the returned address stays valid for the program's life.
  static const CurlApi api{
      &curl_easy_init,      &curl_easy_cleanup,  &curl_easy_setopt,      &curl_easy_getinfo,
      &curl_multi_init,     &curl_multi_cleanup, &curl_multi_add_handle, &curl_multi_remove_handle,
      &curl_multi_perform,  &curl_multi_poll,    &curl_multi_info_read,  &curl_slist_append,
      &curl_slist_free_all, &curl_url,           &curl_url_cleanup,      &curl_url_set,
      &curl_url_get,        &curl_free,          &curl_getdate};
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  if (!info || info->version_num < kOldestCurl) {
    std::fprintf(stderr,
                 "zorvik: libcurl %s is too old: the reader needs 7.85 or newer, and cannot "
                 "reach the site without it\n",
                 info ? info->version : "(unknown)");
    return nullptr;
  }
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    std::fprintf(stderr, "zorvik: libcurl could not be initialised: no page can be fetched\n");
    return nullptr;
  }
  return &api;
}

}  // namespace

const CurlApi* Curl() {
  // Initialised once even with concurrent first calls, so curl_global_init runs at most once.
  static const CurlApi* api = Load();
  return api;
}

void ReportRefusedOption(CURLoption option, CURLcode code) {
  static std::atomic<bool> said{false};
  // exchange returns the old value, so exactly one caller across all threads prints.
  if (said.exchange(true)) return;
  std::fprintf(stderr, "zorvik: libcurl refused option %d (%s): the fetch fails\n",
               static_cast<int>(option), curl_easy_strerror(code));
}

}  // namespace zorvik::net
