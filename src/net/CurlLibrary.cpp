#include "net/CurlLibrary.h"

#include <dlfcn.h>

namespace zorvik::net {
namespace {

template <class F>
bool Bind(void* lib, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(lib, name));
  return f != nullptr;
}

const CurlApi* Load() {
  void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  static CurlApi api;
  decltype(&curl_global_init) globalInit = nullptr;
  bool ok = Bind(lib, "curl_global_init", globalInit) &&
            Bind(lib, "curl_easy_init", api.easy_init) &&
            Bind(lib, "curl_easy_cleanup", api.easy_cleanup) &&
            Bind(lib, "curl_easy_setopt", api.easy_setopt) &&
            Bind(lib, "curl_easy_getinfo", api.easy_getinfo) &&
            Bind(lib, "curl_multi_init", api.multi_init) &&
            Bind(lib, "curl_multi_cleanup", api.multi_cleanup) &&
            Bind(lib, "curl_multi_add_handle", api.multi_add_handle) &&
            Bind(lib, "curl_multi_remove_handle", api.multi_remove_handle) &&
            Bind(lib, "curl_multi_perform", api.multi_perform) &&
            Bind(lib, "curl_multi_poll", api.multi_poll) &&
            Bind(lib, "curl_multi_info_read", api.multi_info_read) &&
            Bind(lib, "curl_slist_append", api.slist_append) &&
            Bind(lib, "curl_slist_free_all", api.slist_free_all) &&
            Bind(lib, "curl_url", api.url) && Bind(lib, "curl_url_cleanup", api.url_cleanup) &&
            Bind(lib, "curl_url_set", api.url_set) && Bind(lib, "curl_url_get", api.url_get) &&
            Bind(lib, "curl_free", api.free) && Bind(lib, "curl_getdate", api.getdate);
  if (!ok || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
  return &api;  // the library stays loaded for the program's life
}

}  // namespace

const CurlApi* Curl() {
  static const CurlApi* api = Load();
  return api;
}

}  // namespace zorvik::net
