#pragma once
// The little the page code needs of an HTTP exchange, kept apart from the server library so
// pages are plain functions from a request to a reply.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::demo {

struct Request {
  std::string method;     // "GET" or "POST"
  std::string path;       // as sent, without the query
  std::string lowerPath;  // ASCII lower case: the site's addresses ignore case, as ASP.NET's do
  std::multimap<std::string, std::string> params;  // query and form fields, decoded bytes
  std::string cookie;                              // the Cookie header
  std::string query;                               // the raw query, without "?"

  // The first value of a parameter ("" when absent). Names compare ignoring ASCII case.
  std::string Param(const std::string& name) const;
  bool Has(const std::string& name) const;
};

struct Reply {
  int status = 200;
  std::string contentType;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

inline constexpr const char* kHtml = "text/html; charset=gbk";
inline constexpr const char* kPlain = "text/plain; charset=gbk";
inline constexpr const char* kXml = "text/xml; charset=gbk";

inline Reply HtmlReply(std::string body, int status = 200) {
  return Reply{status, kHtml, std::move(body), {}};
}

// A number from a parameter's leading digits; fallback when there are none.
long long ToNumber(const std::string& text, long long fallback);

// The text with &, <, > and " written as entities, for echoing user input into a page.
std::string EscapeHtml(const std::string& text);

}  // namespace zorvik::demo
