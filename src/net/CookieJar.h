#pragma once
// The one cookie store of the program: both fetch routines on every thread read and write it.
// Cookies with an expiry live in a file only the user can read; session cookies stay in
// memory.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::net {

struct Cookie {
  std::string domain;  // host, or the domain it covers with its subdomains
  bool subdomains = false;
  std::string path = "/";
  bool secure = false;
  std::int64_t expires = 0;  // Unix time; 0 for a session cookie
  std::string name;
  std::string value;
};

class CookieJar {
 public:
  static CookieJar& Instance();

  // Where the persistent cookies live. Read on first use after this call.
  void SetFile(std::string path);

  // Stores a cookie for a host, from its name and its data: the value, then attributes such as
  // "; path=/; expires=...". An expiry in the past removes the cookie.
  void Store(std::string_view host, std::string_view name, std::string_view data);

  // The Cookie header value for a request ("a=1; b=2"), empty when no cookie applies.
  std::string HeaderFor(std::string_view host, std::string_view path, bool secure);

  std::vector<Cookie> All();
  // Drops every cookie that would be sent to the host (the member's login on logout), from
  // memory and from the file.
  void ForgetHost(std::string_view host);
  void Clear();
  void Save();

 private:
  CookieJar();
  void LoadLocked();
  void SaveLocked();

  std::mutex m_;
  std::string file_;
  bool loaded_ = false;
  std::vector<Cookie> cookies_;
};

// $XDG_DATA_HOME/zorvik-reader/cookies.txt, ~/.local/share when unset.
std::string DefaultCookieFile();

}  // namespace zorvik::net
