#pragma once
// The site's HTTP routine with its header defaults and cookie capture, and the plain
// whole-file read. Both share one cookie store with every thread of the program.
//
// Both stand up to a hostile or broken server: an answer whose body or header block is over
// its limit, a fetch that outlasts its deadline, and a redirect that leaves the address's
// scheme, host and port all fail the fetch (nothing is sent elsewhere, no cookie of it is
// kept). Addresses may start with "http://" or "https://".

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zorvik::net {

// The most a body may hold (the site's largest page is under 1 MB).
inline constexpr std::size_t kMaxBodyBytes = 16u << 20;
// The most one answer's header block may hold, a redirect's included. Real header blocks are
// under 2 KB and servers refuse far less than this in a request; the block is kept in memory
// until the answer ends.
inline constexpr std::size_t kMaxHeaderBytes = 64u << 10;
// Redirects followed for one fetch.
inline constexpr int kMaxRedirects = 10;
// The length of FetchPageBytes's failure result, all zero bytes.
inline constexpr std::size_t kFailureBytes = 255;

// How a fetch ended.
enum class FetchStatus {
  kNotSent,       // no request could be made of the address or method
  kNoConnection,  // nothing was connected to, or the connection failed before any answer
  kRefused,       // over a limit, past the deadline, redirected elsewhere, or cut short
  kAnswered,      // an answer came (of any HTTP status; the body may be empty or cut off)
};

// A fetch's typed result: its status, the final answer's HTTP status, header block (status
// line and header lines, each with "\r\n", as received) and body.
struct FetchResult {
  FetchStatus status = FetchStatus::kNotSent;
  long httpStatus = 0;
  std::string headers;
  std::string body;
};

// The site's request as FetchPageBytes makes it (its header defaults, its cookie capture), with
// a typed result.
FetchResult Fetch(std::string_view url, std::string_view method = {}, std::string_view proxy = {},
                  std::string_view headers = {}, std::string_view body = {});

// The header block as the site routine hands it on: the answer's own, or 1,024 blanks when it
// does not fit in 1,024 bytes or none came.
std::string HeaderBlock(const FetchResult& result);

// Body bytes of the response, or 255 zero bytes on failure. method: empty or GET, or POST;
// anything else fails without sending. responseHeaders (if given) receives the raw header
// block of the final response, or 1,024 blanks when that block does not fit in 1,024 bytes.
std::string FetchPageBytes(std::string_view url, std::string_view method = {},
                           std::string_view proxy = {}, std::string_view headers = {},
                           std::string_view body = {}, std::string* responseHeaders = nullptr);

// FetchPageBytes as text: up to its first zero byte; every failure is the empty text.
std::string FetchPage(std::string_view url, std::string_view method = {},
                      std::string_view proxy = {}, std::string_view headers = {},
                      std::string_view body = {}, std::string* responseHeaders = nullptr);

// A plain GET (HTTP/1.0, "Accept: */*"): the body bytes, empty on failure.
std::string ReadUrlBytes(std::string_view url);

// Starts checking and initialising the HTTP library (its TLS stack) on a thread of its own, so
// that the program's first fetch, which comes during start-up, finds it ready. Returns at once.
void PreloadHttpLibrary();
// Waits for that thread, if it was started: every thread ends before the program does.
void WaitForHttpLibrary();

// While on, every fetch under way and every new one fails at once, as a failed connection
// does: the program is ending and waits for its workers.
void AbortFetches(bool on = true);

// Where the persistent cookies live; set before the first fetch. Default:
// $XDG_DATA_HOME/zorvik-reader/cookies.txt (~/.local/share when unset). Empty: in memory only.
void SetCookieFile(std::string path);
// The time limits: connecting gives up after `connect`, a response that delivers nothing for
// `idle` once connected fails with what has arrived, and a fetch that has not ended, redirects
// included, `deadline` after it began fails as a whole. The defaults are 60 s, 30 s and 120 s;
// tests shorten them to fractions of a second.
void SetTimeLimits(std::chrono::milliseconds connect, std::chrono::milliseconds idle,
                   std::chrono::milliseconds deadline = std::chrono::seconds(120));

// Drops every cookie the host would be sent, in memory and in the cookie file: logging out.
void ForgetCookies(std::string_view host);

// Writes the persistent cookies now (also done after every response that set one).
void SaveCookies();

}  // namespace zorvik::net
