/*
 * Keeps the program's cookies in one locked vector, loaded lazily from a tab-separated file and
 * written back whole after a persistent change, a ForgetHost that removes anything, or Save. Every
 * public method but Instance takes the mutex, and all but SetFile and Clear call LoadLocked first,
 * so the file is read once, on the first use after construction or SetFile. Responses reach the
 * store through StoreLocked, which parses the attributes and hands one Cookie to Insert; Insert
 * replaces, expires and evicts, and reports whether a save is due. HeaderFor matches domain and
 * path and bumps each sent cookie's use clock, which eviction and SaveLocked rank by.
 */
#include "net/CookieJar.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>

#include "net/CurlLibrary.h"
#include "text/Text.h"
#include "text/WholeFile.h"

namespace zorvik::net {

using namespace text;
namespace {

// Ceiling for saturating arithmetic: ReadInteger and AddSaturating clamp to it instead of
// overflowing.
constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();
// An attribute value longer than this is ignored, as browsers ignore it.
constexpr std::size_t kMaxAttributeBytes = 1024;

// Trims only spaces and tabs; an all-blank input gives an empty string.
std::string TrimSpaces(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// Bytes below 0x20 count, tab included; 0x7F and bytes of 0x80 and above pass.
bool HasControlByte(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
}

// A host given as an address rather than a name: IPv6, or a last label of digits (no
// top-level name is a number, and "10.1" reaches a host as well as "10.0.0.1" does).
bool IsAddressHost(std::string_view host) {
  // rfind gives npos when there is no dot, and npos + 1 wraps to 0, so a dotless host is tested
  // whole: "localhost" is a name, "8080" an address.
  if (host.find_first_of(":[") != std::string_view::npos) return true;
  std::string_view last = host.substr(host.rfind('.') + 1);
  return !last.empty() &&
         std::all_of(last.begin(), last.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// A name without a dot inside it, such as "com": no cookie may cover every host under it.
bool IsBareName(std::string_view domain) { return domain.find('.') == std::string_view::npos; }

// A cookie matches its exact domain; with subdomains it also matches a name host ending in "."
// plus the domain. Example: domain "example.org" matches "a.example.org" but not "badexample.org",
// whose byte before the suffix is 'x'.
bool DomainMatches(const Cookie& c, std::string_view host) {
  if (host == c.domain) return true;
  return c.subdomains && !IsAddressHost(host) && host.size() > c.domain.size() &&
         host.substr(host.size() - c.domain.size()) == c.domain &&
         host[host.size() - c.domain.size() - 1] == '.';
}

// Prefix match on path boundaries: "/a" covers "/a" and "/a/b", "/a/" covers "/a/x" through its
// trailing slash, and "/a" does not cover "/ab".
bool PathMatches(std::string_view cookiePath, std::string_view requestPath) {
  if (cookiePath.empty() || cookiePath == "/") return true;
  if (requestPath.substr(0, cookiePath.size()) != cookiePath) return false;
  return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' ||
         requestPath[cookiePath.size()] == '/';
}

// What every cookie must be, from a response or from the file.
bool AcceptableNameAndValue(std::string_view name, std::string_view value) {
  if (HasControlByte(name) || HasControlByte(value)) return false;
  if (name.find_first_of("=;") != std::string_view::npos) return false;
  if (value.find(';') != std::string_view::npos) return false;
  // An empty name is allowed when the value is not; HeaderFor then sends the value alone.
  if (name.empty() && value.empty()) return false;
  // Example: a 4,000-byte name with a 97-byte value totals 4,097 and is refused.
  return name.size() + value.size() <= CookieJar::kMaxCookieBytes;
}

// Decimal digits with an optional leading "-", saturating at the ends of the range; nothing
// when the text is not such a number.
std::optional<std::int64_t> ReadInteger(std::string_view s) {
  // Examples: "42" gives 42, "-7" gives -7, "+5", "", "-" and "1e3" give nothing, and twenty 9s
  // give kForever (negated after a "-").
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::int64_t n = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const int d = ch - '0';
    // n > (kForever - d) / 10 is exactly the case where n * 10 + d would pass kForever, and once
    // clamped n stays clamped.
    n = n > (kForever - d) / 10 ? kForever : n * 10 + d;
  }
  return negative ? -n : n;
}

// Callers pass positive seconds, so only the upper end can overflow.
std::int64_t AddSaturating(std::int64_t now, std::int64_t seconds) {
  return seconds > kForever - now ? kForever : now + seconds;
}

// One line of the cookie file: domain, subdomains, path, secure, expiry, name, value, split by
// tabs (a missing value is empty). Nothing for a line that breaks any rule or has expired.
std::optional<Cookie> FromFileLine(std::string_view line, std::int64_t now) {
  std::vector<std::string_view> f;
  // Splits on every tab, keeping empty fields; a line with no tab gives one field.
  for (size_t pos = 0;;) {
    size_t tab = line.find('\t', pos);
    f.push_back(line.substr(pos, tab == std::string_view::npos ? tab : tab - pos));
    if (tab == std::string_view::npos) break;
    pos = tab + 1;
  }
  // Six fields means the value field is absent; it reads as an empty value.
  if (f.size() == 6) f.emplace_back();
  if (f.size() != 7) return std::nullopt;
  auto flag = [](std::string_view v) -> std::optional<bool> {
    if (v == "TRUE") return true;
    if (v == "FALSE") return false;
    return std::nullopt;
  };
  Cookie c;
  c.domain = AsciiLower(f[0]);
  auto subdomains = flag(f[1]);
  auto secure = flag(f[3]);
  auto expires = ReadInteger(f[4]);
  // Checks run before any field is stored, so a refused line leaves nothing; an expired line is
  // dropped here rather than inserted and removed.
  if (c.domain.empty() || HasControlByte(c.domain) ||
      c.domain.find_first_of(" ;,/=") != std::string::npos || !subdomains || !secure || !expires ||
      *expires <= now) {
    return std::nullopt;
  }
  // The file is held to the same rule as StoreLocked: no subdomain cookie for a bare name or an
  // address.
  if (*subdomains && (IsBareName(c.domain) || IsAddressHost(c.domain))) return std::nullopt;
  if (f[2].empty() || f[2][0] != '/' || HasControlByte(f[2]) ||
      f[2].find(';') != std::string_view::npos || f[2].size() > kMaxAttributeBytes) {
    return std::nullopt;
  }
  if (!AcceptableNameAndValue(f[5], f[6])) return std::nullopt;
  c.subdomains = *subdomains;
  c.path = f[2];
  c.secure = *secure;
  c.expires = *expires;
  c.name = f[5];
  c.value = f[6];
  return c;
}

// Writes the seven fields FromFileLine reads, in its order; used is not written, so on reload
// Insert gives cookies fresh clock values in file order.
std::string FileLine(const Cookie& c) {
  return c.domain + '\t' + (c.subdomains ? "TRUE" : "FALSE") + '\t' + c.path + '\t' +
         (c.secure ? "TRUE" : "FALSE") + '\t' + std::to_string(c.expires) + '\t' + c.name + '\t' +
         c.value + '\n';
}

void MakeDirs(const std::string& dir) {
  // Creates every prefix ending before a '/', then the whole path: "/a/b" tries "/a" then "/a/b";
  // starting at 1 skips the root. Failures, such as a folder that exists, are ignored and
  // OpenFolder checks the result; mode 0700 applies only to folders made here.
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0700);
  }
}

// "cookies.txt" gives ".", "/cookies.txt" gives "/", "/a/b.txt" gives "/a".
std::string FolderOf(const std::string& file) {
  size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

// With no slash, npos + 1 wraps to 0 and the whole string is the name.
std::string NameOf(const std::string& file) { return file.substr(file.rfind('/') + 1); }

constexpr const char* kFileHead = "# Netscape HTTP Cookie File\n";

}  // namespace

std::string DefaultCookieFile() {
  std::string base;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = std::string(h) + "/.local/share";
  } else {
    return {};
  }
  return base + "/zorvik-reader/cookies.txt";
}

// A function-local static, built once on first call even with concurrent callers; the constructor
// reads the environment then.
CookieJar& CookieJar::Instance() {
  static CookieJar jar;
  return jar;
}

CookieJar::CookieJar() : file_(DefaultCookieFile()) {}

// Each message has its own flag, so every kind is said at most once until SetFile resets the
// flags.
void CookieJar::Warn(bool& said, const std::string& line) {
  if (said) return;
  said = true;
  std::fprintf(stderr, "zorvik: %s\n", line.c_str());
}

// The cookies in memory are dropped without saving; the next locked call loads from the new path.
// clock_ keeps counting.
void CookieJar::SetFile(std::string path) {
  std::lock_guard lock(m_);
  file_ = std::move(path);
  loaded_ = false;
  cookies_.clear();
  saidNoPlace_ = saidFolder_ = saidFileSize_ = saidSave_ = false;
}

// The caller owns the returned descriptor. The check refuses a folder not owned by the effective
// user or writable by group or others.
int CookieJar::OpenFolder(bool create) {
  const std::string folder = FolderOf(file_);
  if (create) MakeDirs(folder);
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    if (create) {
      // Only a save warns here; a load from a missing folder stays silent, as there is simply
      // nothing to read.
      Warn(saidSave_, "cannot save the cookies to " + file_ + ": " + std::strerror(errno));
    }
    return -1;
  }
  struct stat st {};
  if (fstat(dir, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) {
    Warn(saidFolder_, "the cookie folder " + folder +
                          " is not private (it must be yours and writable by no one else); "
                          "cookies are kept in memory only");
    close(dir);
    return -1;
  }
  return dir;
}

void CookieJar::LoadLocked() {
  // loaded_ is set before any failure return, so a missing or refused file is not retried on every
  // call.
  if (loaded_) return;
  loaded_ = true;
  if (file_.empty()) {
    Warn(saidNoPlace_,
         "no private place for the cookie file (neither XDG_DATA_HOME nor HOME is set); "
         "cookies are kept in memory only");
    return;
  }
  int dir = OpenFolder(false);
  if (dir < 0) return;
  // openat resolves the name inside the folder just checked; O_NOFOLLOW refuses a symbolic link,
  // and O_NONBLOCK keeps a FIFO from blocking the open.
  int fd = openat(dir, NameOf(file_).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  close(dir);
  if (fd < 0) return;
  struct stat st {};
  std::string text;
  bool tooLarge = false;
  // Only a regular file is read. The size is checked both from fstat and while reading, so a file
  // that grows past kMaxFileBytes after fstat still stops the loop.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    tooLarge = st.st_size > static_cast<off_t>(kMaxFileBytes);
    char buf[65536];
    while (!tooLarge) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
      tooLarge = text.size() > kMaxFileBytes;
    }
  }
  close(fd);
  if (tooLarge) {
    Warn(saidFileSize_, "the cookie file " + file_ + " is larger than 1 MB and is ignored");
    return;
  }
  const std::int64_t now = std::time(nullptr);
  // Loaded cookies do not mark the store changed, so reading the file never triggers a write of
  // it.
  bool unused = false;
  for (std::string_view rest = text; !rest.empty();) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    // The last line needs no trailing newline.
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    // Blank lines and lines starting with '#', the file head among them, are skipped.
    if (line.empty() || line[0] == '#') continue;
    // Going through Insert applies the same duplicate replacement and limits as a response does.
    if (auto c = FromFileLine(line, now)) Insert(std::move(*c), &unused);
  }
}

void CookieJar::SaveLocked() {
  if (file_.empty()) return;
  const std::int64_t now = std::time(nullptr);
  // The file keeps within its size: the most recently used persistent cookies that fit, in
  // the store's order.
  std::vector<size_t> byUse;
  // Only unexpired persistent cookies are candidates; session cookies have expires 0 and never
  // pass.
  for (size_t i = 0; i < cookies_.size(); ++i) {
    if (cookies_[i].expires > now) byUse.push_back(i);
  }
  std::sort(byUse.begin(), byUse.end(),
            [&](size_t a, size_t b) { return cookies_[a].used > cookies_[b].used; });
  std::vector<bool> kept(cookies_.size());
  size_t bytes = std::strlen(kFileHead);
  // bytes only grows, so once one line overflows every later, less recently used one is dropped
  // too. Example: lines of 600,000 and 500,000 bytes after the head: the first fits, the second
  // takes the total past 1,048,576 and is left out.
  for (size_t i : byUse) {
    bytes += FileLine(cookies_[i]).size();
    kept[i] = bytes <= kMaxFileBytes;
  }
  std::string out = kFileHead;
  for (size_t i = 0; i < cookies_.size(); ++i) {
    if (kept[i]) out += FileLine(cookies_[i]);
  }

  // The folder is created and checked only after the text is ready; a refused folder writes
  // nothing and leaves memory as it is.
  int dir = OpenFolder(true);
  if (dir < 0) return;
  close(dir);
  // The folder is the user's and no one else writes in it, so its path stays ours.
  if (!ReplaceWholeFile(file_, out, true)) {
    Warn(saidSave_, "cannot save the cookies to " + file_ + ": " + std::strerror(errno));
  }
}

// Replacement is keyed on domain, path and name together; ofDomain counts stored cookies with the
// same domain string, host-only or not.
void CookieJar::Insert(Cookie c, bool* persistentChanged) {
  const std::int64_t now = std::time(nullptr);
  size_t ofDomain = 0;
  auto same = cookies_.end();
  for (auto it = cookies_.begin(); it != cookies_.end(); ++it) {
    if (it->domain != c.domain) continue;
    ++ofDomain;
    if (it->path == c.path && it->name == c.name) same = it;
  }
  // The old copy goes first, so a new cookie with a past expiry acts as a deletion.
  if (same != cookies_.end()) {
    *persistentChanged = *persistentChanged || same->expires != 0;
    cookies_.erase(same);
    --ofDomain;
  }
  // Session cookies (expires 0) never count as expired here.
  if (c.expires != 0 && c.expires <= now) return;  // an expiry in the past removes it
  *persistentChanged = *persistentChanged || c.expires != 0;
  // Each insertion takes the next clock value, so the newest cookie is the last any eviction
  // picks.
  c.used = ++clock_;
  const std::string domain = c.domain;
  cookies_.push_back(std::move(c));
  ++ofDomain;
  // Most insertions end here; the cleanup below runs only past a limit.
  if (ofDomain <= kMaxPerDomain && cookies_.size() <= kMaxCookies) return;

  // Beyond a limit, expired cookies go first, then the least recently used.
  auto isDomain = [&](const Cookie& o) { return o.domain == domain; };
  // Expired persistent cookies leave the whole store before any eviction, then the domain is
  // recounted, since some may have been its own.
  std::erase_if(cookies_, [&](const Cookie& o) { return o.expires != 0 && o.expires <= now; });
  ofDomain = static_cast<size_t>(std::count_if(cookies_.begin(), cookies_.end(), isDomain));
  // Removes the cookie with the smallest used in scope, keeping ofDomain in step when it was of
  // this domain. Callers loop only while a limit is exceeded, so the scope is never empty.
  auto evictOldest = [&](auto&& inScope) {
    auto oldest = cookies_.end();
    for (auto it = cookies_.begin(); it != cookies_.end(); ++it) {
      if (inScope(*it) && (oldest == cookies_.end() || it->used < oldest->used)) oldest = it;
    }
    *persistentChanged = *persistentChanged || oldest->expires != 0;
    if (isDomain(*oldest)) --ofDomain;
    cookies_.erase(oldest);
  };
  while (ofDomain > kMaxPerDomain) evictOldest(isDomain);
  while (cookies_.size() > kMaxCookies) evictOldest([](const Cookie&) { return true; });
}

bool CookieJar::StoreLocked(std::string_view host, std::string_view name, std::string_view data) {
  // Control bytes are checked on the raw inputs, before trimming, so no attribute can carry one.
  if (HasControlByte(name) || HasControlByte(data)) return false;
  Cookie c;
  c.domain = AsciiLower(host);
  c.name = TrimSpaces(name);
  if (c.domain.empty()) return false;
  std::vector<std::string> parts;
  // Looping while pos <= size yields a part after the last ';', even an empty one: "1; path=/"
  // gives ["1", "path=/"] and "" gives [""], so parts[0] always exists.
  for (size_t pos = 0; pos <= data.size();) {
    size_t semi = data.find(';', pos);
    if (semi == std::string_view::npos) semi = data.size();
    parts.push_back(TrimSpaces(data.substr(pos, semi - pos)));
    pos = semi + 1;
  }
  c.value = parts.empty() ? std::string() : parts[0];
  if (!AcceptableNameAndValue(c.name, c.value)) return false;

  const std::int64_t now = std::time(nullptr);
  std::optional<std::int64_t> expires, maxAgeExpiry;
  std::optional<std::string> domain;
  for (size_t i = 1; i < parts.size(); ++i) {
    // An attribute without '=' keeps its whole text as key with an empty value, as "secure" does.
    std::string key = parts[i], val;
    if (size_t eq = key.find('='); eq != std::string::npos) {
      val = TrimSpaces(key.substr(eq + 1));
      key = TrimSpaces(key.substr(0, eq));
    }
    // An overlong value drops that attribute alone; the cookie is still stored.
    if (val.size() > kMaxAttributeBytes) continue;
    key = AsciiLower(key);
    if (key == "expires") {
      const CurlApi* api = Curl();
      // Without libcurl the Expires attribute is ignored and the cookie stays a session one unless
      // Max-Age sets it.
      time_t t = api ? api->getdate(val.c_str(), nullptr) : -1;
      if (t != -1) expires = t;
    } else if (key == "max-age") {
      // Max-Age wins over Expires; zero or less removes the cookie.
      if (auto s = ReadInteger(val)) maxAgeExpiry = *s <= 0 ? 1 : AddSaturating(now, *s);
    } else if (key == "path" && !val.empty() && val[0] == '/') {
      // A Path not starting with '/' is ignored and the default "/" stays.
      c.path = val;
    } else if (key == "domain" && !val.empty()) {
      // A leading dot is dropped, so ".example.org" and "example.org" are the same Domain.
      std::string d = AsciiLower(val[0] == '.' ? val.substr(1) : val);
      if (!d.empty()) domain = d;
    } else if (key == "secure") {
      c.secure = true;
    }
  }
  // An expiry of 1 is long past, so Insert removes the cookie: Max-Age of zero or less, or Expires
  // at or before the epoch, deletes. Example: Max-Age=60 at now 1000 gives 1060.
  if (maxAgeExpiry) {
    c.expires = *maxAgeExpiry;
  } else if (expires) {
    c.expires = *expires <= 0 ? 1 : *expires;
  }

  if (domain) {
    if (*domain == c.domain) {
      // The host itself: host-only when it is an address or a bare name.
      c.subdomains = !IsAddressHost(c.domain) && !IsBareName(c.domain);
    } else {
      // A temporary cookie lets DomainMatches test that the host lies under the Domain: host
      // "a.example.org" with Domain "example.org" passes; Domain "other.org", a bare "org", or any
      // Domain on an address host refuses the cookie.
      Cookie cover;
      cover.domain = *domain;
      cover.subdomains = true;
      if (IsBareName(*domain) || !DomainMatches(cover, c.domain)) return false;
      c.domain = *domain;
      c.subdomains = true;
    }
  }
  // Without a Domain the cookie stays host-only, as subdomains defaults to false.
  bool persistentChanged = false;
  Insert(std::move(c), &persistentChanged);
  return persistentChanged;
}

void CookieJar::Store(std::string_view host, std::string_view name, std::string_view data) {
  std::lock_guard lock(m_);
  LoadLocked();
  // Only a change to persistent cookies rewrites the file; session cookies live in memory only.
  if (StoreLocked(host, name, data)) SaveLocked();
}

void CookieJar::Store(std::string_view host,
                      const std::vector<std::pair<std::string, std::string>>& namesAndData) {
  std::lock_guard lock(m_);
  LoadLocked();
  bool changed = false;
  // StoreLocked is called before the ||, so every cookie is stored even after one has already
  // changed the persistent set.
  for (const auto& [name, data] : namesAndData) changed = StoreLocked(host, name, data) || changed;
  if (changed) SaveLocked();
}

std::string CookieJar::HeaderFor(std::string_view host, std::string_view path, bool secure) {
  std::string h = AsciiLower(host);
  // The query is not part of the path matched.
  std::string_view p = path.substr(0, path.find('?'));
  std::lock_guard lock(m_);
  LoadLocked();
  const std::int64_t now = std::time(nullptr);
  std::vector<Cookie*> hits;
  for (Cookie& c : cookies_) {
    // Expired cookies are skipped but stay in memory until an eviction removes them; SaveLocked
    // leaves them out.
    if (c.expires != 0 && c.expires <= now) continue;
    if (c.secure && !secure) continue;
    if (DomainMatches(c, h) && PathMatches(c.path, p)) hits.push_back(&c);
  }
  // Longer paths first; stable_sort keeps store order among equal lengths. Example: cookies with
  // paths "/a/" and "/" both match "/a/x", and the "/a/" one comes first.
  std::stable_sort(hits.begin(), hits.end(), [](const Cookie* a, const Cookie* b) {
    return a->path.size() > b->path.size();
  });
  std::string out;
  for (Cookie* c : hits) {
    // Sending counts as use, so cookies in use are the last to be evicted and the first a later
    // save keeps.
    c->used = ++clock_;
    if (!out.empty()) out += "; ";
    out += c->name.empty() ? c->value : c->name + "=" + c->value;
  }
  return out;
}

std::vector<Cookie> CookieJar::All() {
  std::lock_guard lock(m_);
  LoadLocked();
  // A copy, taken under the lock.
  return cookies_;
}

void CookieJar::ForgetHost(std::string_view host) {
  const std::string h = AsciiLower(host);
  std::lock_guard lock(m_);
  LoadLocked();
  const auto before = cookies_.size();
  // DomainMatches removes the host's own cookies and domain cookies covering it; the file is
  // rewritten only when something went.
  std::erase_if(cookies_, [&](const Cookie& c) { return DomainMatches(c, h); });
  if (cookies_.size() != before) SaveLocked();
}

void CookieJar::Clear() {
  std::lock_guard lock(m_);
  // Marking loaded_ keeps the file from being read back into the emptied store; the file itself is
  // not rewritten here.
  loaded_ = true;
  cookies_.clear();
}

void CookieJar::Save() {
  std::lock_guard lock(m_);
  // Loading first keeps a save before any other use from overwriting the file with an empty store.
  LoadLocked();
  SaveLocked();
}

}  // namespace zorvik::net
