#pragma once
// The one cookie store of the program: both fetch routines on every thread read and write it.
// Cookies with an expiry live in a file only the user can read; session cookies stay in
// memory.
//
// It keeps what a browser keeps and refuses what a browser refuses: a name or value with a
// control byte, a name with "=" or ";", a Domain that the host does not lie under, a Domain
// that is a bare top-level name, a Domain on a host given as an IP address (those hosts get
// host-only cookies). It holds at most 4 KB per cookie (name and value), 50 per domain and
// 3,000 in all; beyond that the least recently used cookie goes first. The cookie file is read
// with the same rules, and only from a folder that the user owns and no one else may write.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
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
  std::uint64_t used = 0;  // when it was last stored or sent, on the store's own clock
};

class CookieJar {
 public:
  static constexpr std::size_t kMaxCookieBytes = 4096;  // name and value together
  static constexpr std::size_t kMaxPerDomain = 50;
  static constexpr std::size_t kMaxCookies = 3000;
  static constexpr std::size_t kMaxFileBytes = 1 << 20;

  static CookieJar& Instance();

  // Where the persistent cookies live; read on first use after this call. An empty path keeps
  // every cookie in memory only (said once on standard error).
  void SetFile(std::string path);

  // Stores a cookie that a response of host set, from its name and its data: the value, then
  // attributes such as "; path=/; expires=...". An expiry in the past removes the cookie. A
  // cookie the store refuses changes nothing.
  void Store(std::string_view host, std::string_view name, std::string_view data);
  // The cookies of one response, in order, with one write of the file at the end.
  void Store(std::string_view host,
             const std::vector<std::pair<std::string, std::string>>& namesAndData);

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
  // Stores one cookie; true when the persistent cookies changed.
  bool StoreLocked(std::string_view host, std::string_view name, std::string_view data);
  void Insert(Cookie c, bool* persistentChanged);
  void LoadLocked();
  void SaveLocked();
  // The folder of the cookie file, opened when it is private; -1 otherwise (said once).
  int OpenFolder(bool create);
  void Warn(bool& said, const std::string& line);

  std::mutex m_;
  std::string file_;
  bool loaded_ = false;
  std::vector<Cookie> cookies_;
  std::uint64_t clock_ = 0;
  bool saidNoPlace_ = false;
  bool saidFolder_ = false;
  bool saidFileSize_ = false;
  bool saidSave_ = false;
};

// $XDG_DATA_HOME/zorvik-reader/cookies.txt, ~/.local/share when unset; empty when neither
// XDG_DATA_HOME (an absolute path) nor HOME is set: there is then no private place for it.
std::string DefaultCookieFile();

}  // namespace zorvik::net
