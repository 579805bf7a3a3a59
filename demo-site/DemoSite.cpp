/*
 * Runs the demo as two HTTP hosts, the novel site and a service, both built on one catalogue, list
 * pages, member accounts and site that Impl constructs once. Start binds the site first and then
 * the service, since the service needs both base addresses. Configured faults can put a hanging or
 * refusing listener in a host's place, or alter each reply. Every site request is counted by path
 * under a mutex, for SiteRequests.
 */
#include "DemoSite.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "Catalogue.h"
#include "ChangedMarkup.h"
#include "ListPages.h"
#include "Members.h"
#include "NovelSite.h"
#include "ServiceHost.h"
#include "SilentPorts.h"
#include "TextSource.h"

namespace zorvik::demo {
namespace {

std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The Host header, when it is a plain host[:port] we may echo into a page.
bool SafeHost(const std::string& host) {
  // Accepts only 1..100 characters of letters, digits and . : - [ ], enough for a name, an IPv4
  // address or a bracketed IPv6 address with a port. Any other value makes the caller fall back to
  // the bound site base.
  if (host.empty() || host.size() > 100) return false;
  for (char c : host) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == ':' || c == '-' || c == '[' || c == ']';
    if (!ok) return false;
  }
  return true;
}

Request FromHttplib(const httplib::Request& h) {
  Request r;
  r.method = h.method;
  r.path = h.path;
  r.lowerPath = AsciiLower(h.path);
  r.params = h.params;
  r.cookie = h.get_header_value("Cookie");
  // The query is the raw text after the first '?' of the request target, kept unparsed beside
  // params.
  size_t q = h.target.find('?');
  if (q != std::string::npos) r.query = h.target.substr(q + 1);
  return r;
}

void ApplyFaults(const Faults& f, Reply& r) {
  // Faults stack in this order: the delay, then halving the body, then a NUL in the middle of what
  // remains, then clearing it. A 1000-byte body with both halving and the NUL becomes 500 bytes
  // with a NUL at 250, 501 bytes in all.
  if (f.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(f.delayMs));
  if (f.brokenMarkup) r.body.resize(r.body.size() / 2);
  if (f.zeroByte) r.body.insert(r.body.size() / 2, 1, '\0');
  if (f.emptyBody) r.body.clear();
  if (f.hugeHeaders) {
    // 24 lines of about 90 bytes: well past 1 KB, as some proxies and trackers send.
    for (int i = 0; i < 24; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "X-Velto-Trace-%02d", i);
      r.headers.emplace_back(name, std::string(72, static_cast<char>('a' + i % 26)));
    }
  }
}

// One host served by cpp-httplib on a thread of its own.
class HttpHost {
 public:
  using Handler = std::function<Reply(const Request&, const std::string& hostHeader)>;

  ~HttpHost() { Stop(); }

  // Must succeed before Serve. Port 0 asks the library for any free port, and a failed fixed bind
  // leaves port_ at -1.
  bool Bind(const std::string& host, int port, int threads, std::string& error) {
    server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Headers and body go out in separate writes; without this, a kept-alive client waits
    // for the delayed acknowledgement between them.
    server_.set_tcp_nodelay(true);
    // SO_REUSEADDR only: with the library's default SO_REUSEPORT a second demo site would
    // share the port with the first instead of being told it is taken.
    server_.set_socket_options([](socket_t sock) {
      int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    if (port == 0) {
      port_ = server_.bind_to_any_port(host);
    } else {
      port_ = server_.bind_to_port(host, port) ? port : -1;
    }
    if (port_ <= 0) {
      error = "cannot bind " + host + ":" + std::to_string(port);
      return false;
    }
    return true;
  }

  // One handler answers GET and POST for every path. listen_after_bind runs on the host's own
  // thread, and the loop waits up to 500 checks of 2 ms, about 1 s, for the server to run before
  // returning.
  void Serve(Handler handler, const Faults* faults) {
    auto serve = [handler, faults](const httplib::Request& req, httplib::Response& res) {
      Reply r = handler(FromHttplib(req), req.get_header_value("Host"));
      if (faults) ApplyFaults(*faults, r);
      res.status = r.status;
      for (const auto& [k, v] : r.headers) res.set_header(k, v);
      res.body = std::move(r.body);
      res.set_header("Content-Type", r.contentType);
    };
    server_.Get(".*", serve);
    server_.Post(".*", serve);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 500 && !server_.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  // Only a host whose thread was started is stopped and joined; after the join the thread is no
  // longer joinable, so a second Stop does nothing.
  void Stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }

  int Port() const { return port_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

bool Applies(const Faults& f, FaultTarget host) {
  return f.target == FaultTarget::kBoth || f.target == host;
}

bool AnyFault(const Faults& f) {
  return f.delayMs > 0 || f.emptyBody || f.brokenMarkup || f.hugeHeaders || f.zeroByte;
}

}  // namespace

struct DemoSite::Impl {
  // Members are built in declaration order: text, catalogue, lists and members must come before
  // the site that takes them. A book count below 1 is raised to 1.
  explicit Impl(DemoSiteOptions o)
      : options(std::move(o)),
        text(options.poemFolder),
        catalogue(text, options.books < 1 ? 1 : options.books),
        lists(catalogue),
        members(catalogue),
        site(catalogue, lists, members, options.collectComment) {}

  bool StartSite();
  bool StartService();

  DemoSiteOptions options;
  TextSource text;
  Catalogue catalogue;
  ListPages lists;
  Members members;
  NovelSite site;
  // Created in Start, once both base addresses are known.
  std::unique_ptr<ServiceHost> service;

  HttpHost siteHttp, serviceHttp;
  HangingListener siteHang, serviceHang;
  RefusingPort serviceRefusing;
  int sitePort = 0, servicePort = 0;
  std::string siteBase, serviceBase, error;
  bool started = false;
  std::mutex requestsMutex;
  // The transparent comparator lets SiteRequests look up a string_view without building a string.
  std::map<std::string, int, std::less<>> requests;  // the novel site's, by path
};

DemoSite::DemoSite(DemoSiteOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

DemoSite::~DemoSite() { Stop(); }

// Paths never requested give 0.
int DemoSite::SiteRequests(std::string_view path) const {
  std::lock_guard lock(impl_->requestsMutex);
  const auto it = impl_->requests.find(path);
  return it == impl_->requests.end() ? 0 : it->second;
}

bool DemoSite::Impl::StartSite() {
  const Faults& f = options.faults;
  // A hanging fault on the site puts a listener in its place. siteHttp is then never bound, its
  // port stays 0, and Start skips serving it.
  if (f.hang && Applies(f, FaultTarget::kSite)) {
    if (!siteHang.Start(options.host, options.sitePort, error)) return false;
    sitePort = siteHang.Port();
  } else {
    if (!siteHttp.Bind(options.host, options.sitePort, options.threads, error)) return false;
    sitePort = siteHttp.Port();
  }
  siteBase = "http://" + options.host + ":" + std::to_string(sitePort);
  return true;
}

bool DemoSite::Impl::StartService() {
  const Faults& f = options.faults;
  // An unreachable service takes precedence over a hanging fault.
  if (options.serviceUnreachable) {
    if (!serviceRefusing.Start(options.host, options.servicePort, error)) return false;
    servicePort = serviceRefusing.Port();
  } else if (f.hang && Applies(f, FaultTarget::kService)) {
    if (!serviceHang.Start(options.host, options.servicePort, error)) return false;
    servicePort = serviceHang.Port();
  } else {
    if (!serviceHttp.Bind(options.host, options.servicePort, options.threads, error)) return false;
    servicePort = serviceHttp.Port();
  }
  serviceBase = "http://" + options.host + ":" + std::to_string(servicePort);
  return true;
}

bool DemoSite::Start() {
  Impl& d = *impl_;
  // A second Start on a running instance does nothing. If either host fails to start, Stop
  // releases whatever the other had bound, and Error holds the reason.
  if (d.started) return true;
  if (!d.StartSite() || !d.StartService()) {
    Stop();
    return false;
  }
  d.service = std::make_unique<ServiceHost>(d.serviceBase, d.siteBase, d.options.hostVersion);
  const Faults& f = d.options.faults;
  // Reply faults (delay, body and headers) apply per target; a hang is instead handled when the
  // hosts start.
  const bool faultySite = AnyFault(f) && Applies(f, FaultTarget::kSite);
  const bool faultyService = AnyFault(f) && Applies(f, FaultTarget::kService);
  if (d.siteHttp.Port() > 0) {
    d.siteHttp.Serve(
        [&d](const Request& req, const std::string& host) {
          {
            std::lock_guard lock(d.requestsMutex);
            // Counted before handling, so a request still counts when its reply is faulted.
            ++d.requests[req.path];
          }
          // Pages see the Host the client used when it passes SafeHost, and the bound address
          // otherwise.
          Reply r = d.site.Handle(req, SafeHost(host) ? "http://" + host : d.siteBase);
          // Only HTML replies are rewritten, so covers and other non-HTML replies keep their
          // bytes.
          if (d.options.changedMarkup && r.contentType == kHtml) r.body = ChangedMarkup(r.body);
          return r;
        },
        faultySite ? &d.options.faults : nullptr);
  }
  if (d.serviceHttp.Port() > 0) {
    d.serviceHttp.Serve(
        [&d](const Request& req, const std::string&) { return d.service->Handle(req); },
        faultyService ? &d.options.faults : nullptr);
  }
  d.started = true;
  return true;
}

void DemoSite::Stop() {
  Impl& d = *impl_;
  // Every listener is stopped, whichever of them Start actually used.
  d.siteHttp.Stop();
  d.serviceHttp.Stop();
  d.siteHang.Stop();
  d.serviceHang.Stop();
  d.serviceRefusing.Stop();
  d.started = false;
}

std::string DemoSite::SiteBase() const { return impl_->siteBase; }
std::string DemoSite::ServiceBase() const { return impl_->serviceBase; }
int DemoSite::SitePort() const { return impl_->sitePort; }
int DemoSite::ServicePort() const { return impl_->servicePort; }
const std::string& DemoSite::Error() const { return impl_->error; }
const DemoSiteOptions& DemoSite::Options() const { return impl_->options; }
const Catalogue& DemoSite::Books() const { return impl_->catalogue; }
const ListPages& DemoSite::Lists() const { return impl_->lists; }
Members& DemoSite::Accounts() { return impl_->members; }

}  // namespace zorvik::demo
