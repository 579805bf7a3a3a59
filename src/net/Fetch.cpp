#include "net/Fetch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "net/CookieJar.h"
#include "net/CurlLibrary.h"
#include "net/SiteAddress.h"
#include "text/Text.h"

namespace zorvik::net {

using namespace text;
namespace {

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr const char* kDefaultAccept =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";
constexpr size_t kHeaderBlock = 1024;

using Clock = std::chrono::steady_clock;

using Milliseconds = std::chrono::milliseconds;

// The time limits in milliseconds (SetTimeLimits).
std::atomic<long> gConnectMs{60'000};
std::atomic<long> gIdleMs{30'000};
std::atomic<long> gDeadlineMs{120'000};

std::atomic<bool> gAbort{false};

using EasyHandle = std::unique_ptr<CURL, decltype(CurlApi::easy_cleanup)>;
using MultiHandle = std::unique_ptr<CURLM, decltype(CurlApi::multi_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(CurlApi::slist_free_all)>;

// Body bytes in blocks of a fixed size, so that a growing body is never copied on the way and
// memory stays at the bytes received (up to the limit), whatever a server sends.
class BodyBuffer {
 public:
  // False, keeping nothing more, when the bytes would take the body over its limit.
  bool Append(const char* data, size_t n) {
    if (n > kMaxBodyBytes - size_) return false;
    size_ += n;
    while (n > 0) {
      if (blocks_.empty() || blocks_.back().size() == kBlock) {
        blocks_.emplace_back();
        blocks_.back().reserve(kBlock);
      }
      std::string& last = blocks_.back();
      size_t take = std::min(n, kBlock - last.size());
      last.append(data, take);
      data += take;
      n -= take;
    }
    return true;
  }
  std::string Take() {
    if (blocks_.size() == 1) return std::move(blocks_.front());
    std::string all;
    all.reserve(size_);
    for (std::string& b : blocks_) {
      all += b;
      std::string().swap(b);  // each block goes as soon as it is copied
    }
    return all;
  }

 private:
  static constexpr size_t kBlock = 256 << 10;
  std::vector<std::string> blocks_;
  size_t size_ = 0;
};

// What one request of a redirect chain brought back.
struct Response {
  BodyBuffer body;
  std::string headers;     // status line and header lines of the last response, each with "\r\n"
  size_t headerBytes = 0;  // every header byte of this answer, interim ones included
  long status = 0;
  bool connected = false;  // a connection was made (failures after it keep what arrived)
  bool ok = false;         // the transfer completed
  bool refused = false;    // over a limit or the deadline, or sent elsewhere: the fetch fails

  // When header or body bytes last arrived.
  Clock::time_point lastByte;
};

size_t OnBody(char* data, size_t size, size_t n, void* user) {
  auto* r = static_cast<Response*>(user);
  r->lastByte = Clock::now();
  if (!r->body.Append(data, size * n)) {
    r->refused = true;
    return 0;  // ends the transfer
  }
  return size * n;
}

size_t OnHeader(char* data, size_t size, size_t n, void* user) {
  auto* r = static_cast<Response*>(user);
  std::string_view line(data, size * n);
  r->lastByte = Clock::now();
  r->headerBytes += line.size();
  if (r->headerBytes > kMaxHeaderBytes) {
    r->refused = true;
    return 0;  // ends the transfer
  }
  if (line.substr(0, 5) == "HTTP/") r->headers.clear();  // a new response (redirect, 100)
  if (line != "\r\n" && line != "\n") r->headers.append(line);
  return size * n;
}

// Percent-encodes the bytes an address may not carry as they are (blanks, controls, bytes of
// 0x80 and above), as the platform's canonicalisation does; '%' stays as it is.
std::string Canonical(std::string_view url) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char ch : url) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

struct Request {
  std::string url;   // the full address for curl
  std::string verb;  // request method as sent
  bool post = false;
  std::string_view body;
  std::vector<std::string> headerLines;  // in order; "Name:" alone removes curl's own
  std::string proxy;
  bool http10 = false;
};

// Runs one request (no redirect following). Past the deadline the transfer ends and the answer is
// refused. Once connected, a peer that sends nothing for the idle limit ends the transfer with what
// has arrived (libcurl's own low-speed limit counts whole seconds, so the loop below keeps this
// one).
void Perform(const Request& req, Clock::time_point deadline, Response& r) {
  const CurlApi* api = Curl();
  if (!api) return;
  EasyHandle easy(api->easy_init(), api->easy_cleanup);
  MultiHandle multi(api->multi_init(), api->multi_cleanup);
  if (!easy || !multi) return;
  CURL* h = easy.get();

  HeaderList list(nullptr, api->slist_free_all);
  for (const std::string& line : req.headerLines) {
    curl_slist* next = api->slist_append(list.get(), line.c_str());
    if (!next) return;
    list.release();
    list.reset(next);
  }

  // Every option must take: one that libcurl refuses fails the fetch, and is said.
  bool optionsTaken = true;
  auto set = [&](CURLoption option, auto value) {
    const CURLcode code = api->easy_setopt(h, option, value);
    if (code == CURLE_OK) return;
    ReportRefusedOption(option, code);
    optionsTaken = false;
  };
  set(CURLOPT_URL, req.url.c_str());
  set(CURLOPT_USERAGENT, kUserAgent);
  set(CURLOPT_HTTP_VERSION, req.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  set(CURLOPT_PROXY, req.proxy.c_str());
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_BUFFERSIZE, 2048L);
  set(CURLOPT_CONNECTTIMEOUT_MS, gConnectMs.load());
  // A body announced over the limit fails before it is read; one that is not announced is
  // stopped by OnBody.
  set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_WRITEFUNCTION, &OnBody);
  set(CURLOPT_WRITEDATA, &r);
  set(CURLOPT_HEADERFUNCTION, &OnHeader);
  set(CURLOPT_HEADERDATA, &r);
  set(CURLOPT_HTTPHEADER, list.get());
  if (req.post) {
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE, static_cast<long>(req.body.size()));
    set(CURLOPT_POSTFIELDS, req.body.data());
  }
  if (req.verb != "GET" && req.verb != "POST") {
    set(CURLOPT_CUSTOMREQUEST, req.verb.c_str());
  }

  if (!optionsTaken) return;

  const Milliseconds idle(gIdleMs.load());
  bool connected = false;  // from then on the idle limit counts
  api->multi_add_handle(multi.get(), h);
  int running = 1;
  while (running) {
    if (Clock::now() >= deadline || gAbort) {
      r.refused = true;
      break;
    }
    if (api->multi_perform(multi.get(), &running) != CURLM_OK) break;
    if (!connected) {
      curl_off_t connectedAfter = 0;
      api->easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectedAfter);
      if (connectedAfter > 0 || !r.headers.empty()) {
        connected = true;
        r.lastByte = std::max(r.lastByte, Clock::now());
      }
    }
    // Silent too long, after every byte that had come was read: it ends as it stands.
    if (running && connected && Clock::now() - r.lastByte >= idle) break;
    if (running) api->multi_poll(multi.get(), nullptr, 0, 20, nullptr);
  }
  CURLcode result = CURLE_RECV_ERROR;
  int left = 0;
  while (CURLMsg* msg = api->multi_info_read(multi.get(), &left)) {
    if (msg->msg == CURLMSG_DONE) result = msg->data.result;
  }
  api->multi_remove_handle(multi.get(), h);

  curl_off_t connectTime = 0;
  api->easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectTime);
  api->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.status);
  r.connected = connectTime > 0 || r.status != 0 || !r.headers.empty();
  r.ok = result == CURLE_OK;
  r.refused = r.refused || result == CURLE_FILESIZE_EXCEEDED;
}

// The Location of a redirect, made absolute against the address it answered.
std::string RedirectTarget(const Response& r, const std::string& base) {
  if (r.status < 300 || r.status > 399 || r.status == 304) return {};
  std::string location;
  for (const std::string& line : Split(r.headers, "\r\n")) {
    if (Find(line, "Location:", 1, true) == 1) location = Trim(line.substr(9));
  }
  const CurlApi* api = Curl();
  if (location.empty() || !api) return {};
  CURLU* u = api->url();
  std::string target;
  if (api->url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      api->url_set(u, CURLUPART_URL, Canonical(location).c_str(), 0) == CURLUE_OK) {
    char* full = nullptr;
    if (api->url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK) target = full;
    api->free(full);
  }
  api->url_cleanup(u);
  return target;
}

struct UrlParts {
  std::string scheme;
  std::string host;
  std::string port;  // the scheme's own when the address names none
  std::string path;
  bool secure = false;
};

bool Parts(const std::string& url, UrlParts* out) {
  const CurlApi* api = Curl();
  if (!api) return false;
  CURLU* u = api->url();
  bool ok = api->url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  char *host = nullptr, *path = nullptr, *scheme = nullptr, *port = nullptr;
  ok = ok && api->url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
       api->url_get(u, CURLUPART_PATH, &path, 0) == CURLUE_OK &&
       api->url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
       api->url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK;
  if (ok) {
    out->scheme = AsciiLower(scheme);
    out->host = AsciiLower(host);
    out->port = port;
    out->path = path;
    out->secure = out->scheme == "https";
    ok = out->secure || out->scheme == "http";
  }
  api->free(host);
  api->free(path);
  api->free(scheme);
  api->free(port);
  api->url_cleanup(u);
  return ok;
}

bool SameSite(const UrlParts& a, const UrlParts& b) {
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

void AddCookieHeader(Request& req, const UrlParts& parts) {
  std::string cookies = CookieJar::Instance().HeaderFor(parts.host, parts.path, parts.secure);
  if (!cookies.empty()) req.headerLines.push_back("Cookie: " + cookies);
}

// Cookies of a response's header block, cut as the fetch routine has always cut them: the
// line without its first 12 bytes, the name before the first "=", the data after it.
void CaptureCookies(const std::string& headerBlock, std::string_view host) {
  if (host.empty() || Find(headerBlock, "Set-Cookie: ", 1, true) == -1) return;
  std::vector<std::pair<std::string, std::string>> cookies;
  for (const std::string& line : Split(headerBlock, "\r\n")) {
    if (Find(line, "Set-Cookie: ", 1, true) != -1) {
      std::string rest = Mid(line, 13, static_cast<int>(line.size()));
      int eq = Find(rest, "=");
      if (eq == -1) {
        cookies.emplace_back("", rest);
      } else {
        cookies.emplace_back(rest.substr(0, static_cast<size_t>(eq - 1)),
                             rest.substr(static_cast<size_t>(eq)));
      }
    }
  }
  CookieJar::Instance().Store(host, cookies);
}

// Runs a request and the redirects that answer it, all before one deadline. Only a redirect to
// the same scheme, host and port is followed; one to any other address refuses the answer, and
// nothing is sent there. Cookies set by the answers that redirected are kept, as the platform's own
// cookie handling keeps them, so the next step carries them; the final response's header block
// is left to the caller. An empty cookieHost captures nothing.
void PerformFollowing(Request req, std::string_view cookieHost, Response& r) {
  const Clock::time_point deadline = Clock::now() + Milliseconds(gDeadlineMs.load());
  UrlParts origin;
  if (!Parts(req.url, &origin)) return;
  UrlParts parts = origin;
  const size_t fixedHeaders = req.headerLines.size();
  AddCookieHeader(req, parts);
  Perform(req, deadline, r);
  for (int hop = 0; hop < kMaxRedirects && r.ok && !r.refused; ++hop) {
    std::string target = RedirectTarget(r, req.url);
    if (target.empty()) break;  // no address to go to: this answer is the result
    if (!Parts(target, &parts) || !SameSite(parts, origin)) {
      r.refused = true;
      break;
    }
    CaptureCookies(r.headers, cookieHost);
    if (req.post && r.status != 307 && r.status != 308) {
      // 301, 302 and 303 after a POST continue as a GET without the body.
      req.post = false;
      req.verb = "GET";
      req.body = {};
      std::erase_if(req.headerLines, [](const std::string& l) {
        return Find(l, "Content-Type:", 1, true) == 1 || Find(l, "Content-Length:", 1, true) == 1;
      });
    }
    req.headerLines.resize(std::min(req.headerLines.size(), fixedHeaders));
    req.url = target;
    AddCookieHeader(req, parts);
    r = Response();  // the redirect's body goes before the next answer arrives
    Perform(req, deadline, r);
    r.connected = true;
  }
}

// Header text lines as curl takes them (each without its "\r\n").
std::vector<std::string> HeaderLines(std::string_view headerText) {
  std::vector<std::string> lines;
  for (std::string& line : Split(headerText, "\r\n")) {
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

FetchResult Fetch(std::string_view url, std::string_view method, std::string_view proxy,
                  std::string_view headers, std::string_view body) {
  FetchResult result;
  const SiteAddress address = ParseSiteAddress(url);
  const std::string& host = address.host;
  const int port = address.port;

  const std::string upper = AsciiUpper(method);
  const bool isGet = method.empty() || upper == "GET";
  const bool isPost = upper == "POST";
  if (!isGet && !isPost) return result;  // nothing is sent
  if (host.empty() || port <= 0 || port > 65535) return result;

  std::string text(headers);
  if (Find(text, "Accept: ", 1, true) == -1) text += kDefaultAccept;
  if (Find(text, "Referer: ", 1, true) == -1) text += "Referer: " + std::string(url) + "\r\n";
  if (Find(text, "Accept-Language: ", 1, true) == -1) text += "Accept-Language: zh-cn\r\n";

  Request req;
  req.verb = method.empty() ? "GET" : std::string(method);
  req.url = (address.secure ? "https://" : "http://") + host + ":" + std::to_string(port) +
            Canonical(address.path);
  // The proxy serves http addresses only, as a proxy list of "http=" and the proxy does.
  if (!address.secure && !RemoveBlanks(proxy).empty()) req.proxy = std::string(proxy);
  if (isPost) {
    req.post = true;
    req.body = body;
    if (!body.empty()) {
      if (Find(text, "Content-Type: ", 1, true) == -1) {
        text += "Content-Type: application/x-www-form-urlencoded\r\n";
      }
      text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
  }
  req.headerLines = HeaderLines(text);
  // curl's own Expect, and for a POST without a body its Content-Type and Content-Length, are
  // not part of the request.
  req.headerLines.push_back("Expect:");
  if (isPost && body.empty()) {
    if (Find(text, "Content-Type:", 1, true) == -1) req.headerLines.push_back("Content-Type:");
    if (Find(text, "Content-Length:", 1, true) == -1) req.headerLines.push_back("Content-Length:");
  }

  Response r;
  PerformFollowing(std::move(req), host, r);
  if (!r.connected) {
    result.status = FetchStatus::kNoConnection;
    return result;
  }
  if (r.refused) {
    result.status = FetchStatus::kRefused;
    return result;
  }
  result.status = FetchStatus::kAnswered;
  result.httpStatus = r.status;
  result.headers = std::move(r.headers);
  // The cookies come from the header block as the site routine has always kept it: a block
  // that does not fit in its 1,024 bytes is kept as blanks, and gives none.
  CaptureCookies(HeaderBlock(result), host);
  result.body = r.body.Take();
  return result;
}

std::string HeaderBlock(const FetchResult& r) {
  if (r.headers.empty() || r.headers.size() + 1 > kHeaderBlock)
    return std::string(kHeaderBlock, ' ');
  return r.headers;
}

std::string FetchPageBytes(std::string_view url, std::string_view method, std::string_view proxy,
                           std::string_view headers, std::string_view body,
                           std::string* responseHeaders) {
  FetchResult r = Fetch(url, method, proxy, headers, body);
  if (r.status != FetchStatus::kAnswered) return std::string(kFailureBytes, '\0');
  if (responseHeaders) *responseHeaders = HeaderBlock(r);
  return std::move(r.body);
}

std::string FetchPage(std::string_view url, std::string_view method, std::string_view proxy,
                      std::string_view headers, std::string_view body,
                      std::string* responseHeaders) {
  return ToText(FetchPageBytes(url, method, proxy, headers, body, responseHeaders));
}

std::string ReadUrlBytes(std::string_view url) {
  std::string_view noFragment = url.substr(0, url.find('#'));
  Request req;
  req.url = Canonical(noFragment);
  req.verb = "GET";
  req.http10 = true;
  req.headerLines = {"Accept: */*", "Expect:"};
  Response r;
  PerformFollowing(std::move(req), {}, r);
  return r.connected && !r.refused ? r.body.Take() : std::string();
}

namespace {
std::mutex gPreloadMutex;
// Never destroyed: a program that ends without waiting for it must not be ended by its
// destructor.
std::thread* gPreload = nullptr;
}  // namespace

void PreloadHttpLibrary() {
  std::lock_guard lock(gPreloadMutex);
  if (!gPreload) gPreload = new std::thread([] { Curl(); });
}

void WaitForHttpLibrary() {
  std::lock_guard lock(gPreloadMutex);
  if (gPreload && gPreload->joinable()) gPreload->join();
}

void AbortFetches(bool on) { gAbort = on; }

void SetCookieFile(std::string path) { CookieJar::Instance().SetFile(std::move(path)); }

void SaveCookies() { CookieJar::Instance().Save(); }

void ForgetCookies(std::string_view host) { CookieJar::Instance().ForgetHost(host); }

void SetTimeLimits(std::chrono::milliseconds connect, std::chrono::milliseconds idle,
                   std::chrono::milliseconds deadline) {
  gConnectMs = static_cast<long>(connect.count());
  gIdleMs = static_cast<long>(idle.count());
  gDeadlineMs = static_cast<long>(deadline.count());
}

}  // namespace zorvik::net
