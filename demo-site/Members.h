#pragma once
// The site's members, their logins, shelves, bookmarks and votes, in memory. Safe from any
// thread. Names, passwords and texts are GBK.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Catalogue.h"

namespace zorvik::demo {

struct ShelfEntry {
  int bookId = 0;
  long long bookmark = 0;  // chapter id; 0: none
};

struct Member {
  std::string name;
  std::string password;
  std::string nickname;
  std::string type;
  int points = 0;
  int capacity = 0;   // books the shelf may hold
  int votesLeft = 0;  // recommendation votes left today
  std::vector<ShelfEntry> shelf;
};

// The cookie that carries the login, next to the session cookie of the server.
inline constexpr const char* kLoginCookie = "VeltoUser";
inline constexpr const char* kSessionCookie = "ASP.NET_SessionId";

class Members {
 public:
  // The demo accounts (see DemoSite.h), with a seeded shelf for the first.
  explicit Members(const Catalogue& catalogue);

  // A new login token for a right name and password; nullopt otherwise.
  std::optional<std::string> Login(const std::string& name, const std::string& password);
  // A new session id, for the session cookie.
  std::string NewSessionId();
  // Ends the login that a Cookie header carries.
  void Logout(const std::string& cookieHeader);
  // The member that a Cookie header's login token names, as it is now.
  std::optional<Member> ByCookie(const std::string& cookieHeader) const;
  // Adds an account; false when the name is taken or empty.
  bool Register(const std::string& name, const std::string& password);

  enum class ShelfResult { kAdded, kAlreadyThere, kFull, kNoSuchMember };
  ShelfResult AddToShelf(const std::string& member, int bookId);
  bool RemoveFromShelf(const std::string& member, int bookId);
  // Sets the bookmark, putting the book on the shelf first when it is not there.
  ShelfResult SetBookmark(const std::string& member, int bookId, long long chapterId);
  // false when the member has no votes left today.
  bool Vote(const std::string& member, int bookId);
  // Votes cast for a book since start.
  long long VotesFor(int bookId) const;

 private:
  Member* Lookup(const std::string& name);

  mutable std::mutex mutex_;
  std::map<std::string, Member> members_;
  std::map<std::string, std::string> logins_;  // token -> member name
  std::map<int, long long> votes_;
  // Tokens differ from run to run, so a cookie kept from an earlier run names nobody.
  unsigned long long issued_;
};

// The value of a cookie in a Cookie header; empty when absent.
std::string CookieValue(const std::string& cookieHeader, const std::string& name);

}  // namespace zorvik::demo
