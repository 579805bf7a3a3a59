#include "net/CookieJar.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "net/CurlLibrary.h"
#include "net/Text.h"

namespace zorvik::net {
namespace {

std::string TrimSpaces(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

bool DomainMatches(const Cookie& c, std::string_view host) {
  if (host == c.domain) return true;
  return c.subdomains && host.size() > c.domain.size() &&
         host.substr(host.size() - c.domain.size()) == c.domain &&
         host[host.size() - c.domain.size() - 1] == '.';
}

bool PathMatches(std::string_view cookiePath, std::string_view requestPath) {
  if (cookiePath.empty() || cookiePath == "/") return true;
  if (requestPath.substr(0, cookiePath.size()) != cookiePath) return false;
  return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' ||
         requestPath[cookiePath.size()] == '/';
}

void MakeDirs(const std::string& dir) {
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0700);
  }
}

}  // namespace

std::string DefaultCookieFile() {
  std::string base;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = std::string(h) + "/.local/share";
  } else {
    base = "/tmp";
  }
  return base + "/zorvik-reader/cookies.txt";
}

CookieJar& CookieJar::Instance() {
  static CookieJar jar;
  return jar;
}

CookieJar::CookieJar() : file_(DefaultCookieFile()) {}

void CookieJar::SetFile(std::string path) {
  std::lock_guard lock(m_);
  file_ = std::move(path);
  loaded_ = false;
  cookies_.clear();
}

void CookieJar::LoadLocked() {
  if (loaded_) return;
  loaded_ = true;
  std::ifstream in(file_);
  std::string line;
  const std::int64_t now = std::time(nullptr);
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) f.push_back(field);
    if (f.size() < 6) continue;
    if (f.size() == 6) f.emplace_back();
    Cookie c;
    c.domain = f[0];
    c.subdomains = f[1] == "TRUE";
    c.path = f[2];
    c.secure = f[3] == "TRUE";
    c.expires = std::atoll(f[4].c_str());
    c.name = f[5];
    c.value = f[6];
    if (c.expires > now) cookies_.push_back(std::move(c));
  }
}

void CookieJar::SaveLocked() {
  if (file_.empty()) return;
  size_t slash = file_.rfind('/');
  if (slash != std::string::npos && slash > 0) MakeDirs(file_.substr(0, slash));
  std::string tmp = file_ + ".new";
  unlink(tmp.c_str());
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string out = "# Netscape HTTP Cookie File\n";
  const std::int64_t now = std::time(nullptr);
  for (const Cookie& c : cookies_) {
    if (c.expires <= now) continue;
    out += c.domain + '\t' + (c.subdomains ? "TRUE" : "FALSE") + '\t' + c.path + '\t' +
           (c.secure ? "TRUE" : "FALSE") + '\t' + std::to_string(c.expires) + '\t' + c.name + '\t' +
           c.value + '\n';
  }
  bool ok = write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size());
  ok = fsync(fd) == 0 && ok;
  close(fd);
  if (!ok || rename(tmp.c_str(), file_.c_str()) != 0) unlink(tmp.c_str());
}

void CookieJar::Store(std::string_view host, std::string_view name, std::string_view data) {
  Cookie c;
  c.domain = AsciiLower(host);
  c.name = TrimSpaces(name);
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= data.size()) {
    size_t semi = data.find(';', pos);
    if (semi == std::string_view::npos) semi = data.size();
    parts.push_back(TrimSpaces(data.substr(pos, semi - pos)));
    pos = semi + 1;
  }
  c.value = parts.empty() ? std::string() : parts[0];
  bool removes = false;
  const std::int64_t now = std::time(nullptr);
  for (size_t i = 1; i < parts.size(); ++i) {
    std::string key = parts[i], val;
    if (size_t eq = key.find('='); eq != std::string::npos) {
      val = TrimSpaces(key.substr(eq + 1));
      key = TrimSpaces(key.substr(0, eq));
    }
    key = AsciiLower(key);
    if (key == "expires") {
      const CurlApi* api = Curl();
      time_t t = api ? api->getdate(val.c_str(), nullptr) : -1;
      if (t != -1) {
        c.expires = t;
        removes = removes || t <= now;
      }
    } else if (key == "max-age") {
      long long s = std::atoll(val.c_str());
      c.expires = now + s;
      removes = s <= 0;
    } else if (key == "path" && !val.empty() && val[0] == '/') {
      c.path = val;
    } else if (key == "domain" && !val.empty()) {
      std::string d = AsciiLower(val[0] == '.' ? val.substr(1) : val);
      Cookie probe;
      probe.domain = d;
      probe.subdomains = true;
      if (DomainMatches(probe, c.domain)) {
        c.domain = d;
        c.subdomains = true;
      }
    } else if (key == "secure") {
      c.secure = true;
    }
  }

  std::lock_guard lock(m_);
  LoadLocked();
  bool persistentBefore = false;
  auto same = [&](const Cookie& o) {
    return o.domain == c.domain && o.path == c.path && o.name == c.name;
  };
  for (auto it = cookies_.begin(); it != cookies_.end();) {
    if (same(*it)) {
      persistentBefore = persistentBefore || it->expires != 0;
      it = cookies_.erase(it);
    } else {
      ++it;
    }
  }
  if (!removes) cookies_.push_back(c);
  if (persistentBefore || (!removes && c.expires != 0)) SaveLocked();
}

std::string CookieJar::HeaderFor(std::string_view host, std::string_view path, bool secure) {
  std::string h = AsciiLower(host);
  std::string_view p = path.substr(0, path.find('?'));
  std::lock_guard lock(m_);
  LoadLocked();
  const std::int64_t now = std::time(nullptr);
  std::vector<const Cookie*> hits;
  for (const Cookie& c : cookies_) {
    if (c.expires != 0 && c.expires <= now) continue;
    if (c.secure && !secure) continue;
    if (DomainMatches(c, h) && PathMatches(c.path, p)) hits.push_back(&c);
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Cookie* a, const Cookie* b) {
    return a->path.size() > b->path.size();
  });
  std::string out;
  for (const Cookie* c : hits) {
    if (!out.empty()) out += "; ";
    out += c->name.empty() ? c->value : c->name + "=" + c->value;
  }
  return out;
}

std::vector<Cookie> CookieJar::All() {
  std::lock_guard lock(m_);
  LoadLocked();
  return cookies_;
}

void CookieJar::ForgetHost(std::string_view host) {
  const std::string h = AsciiLower(host);
  std::lock_guard lock(m_);
  LoadLocked();
  const auto before = cookies_.size();
  std::erase_if(cookies_, [&](const Cookie& c) { return DomainMatches(c, h); });
  if (cookies_.size() != before) SaveLocked();
}

void CookieJar::Clear() {
  std::lock_guard lock(m_);
  loaded_ = true;
  cookies_.clear();
}

void CookieJar::Save() {
  std::lock_guard lock(m_);
  LoadLocked();
  SaveLocked();
}

}  // namespace zorvik::net
