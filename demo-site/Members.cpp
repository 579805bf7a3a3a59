/*
 * Keeps every member, login token, shelf and vote count in maps guarded by one mutex, and seeds
 * three demo accounts at construction. Login checks the name and password and stores a fresh token
 * against the name. ByCookie and Logout find that token again through CookieValue in a request's
 * Cookie header. Shelf, bookmark and vote calls find the member by name through Lookup, which
 * takes no lock itself, so each public method locks mutex_ before calling it. ByCookie returns a
 * copy of the member, so later changes need a fresh call.
 */
#include "Members.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "TextSource.h"
#include "text/Gbk.h"

namespace zorvik::demo {

using text::Gbk;

// Walks the header one ';'-separated pair at a time, skipping leading blanks, and matches only a
// pair whose name is followed directly by '='. For "a=1; VeltoUser=AB" and the name "VeltoUser",
// the second pair starts at b=5 and yields "AB". A cookie "VeltoUserX=1" does not match, because
// the character after the name is not '='. A pair with an empty value yields "", the same as an
// absent cookie.
std::string CookieValue(const std::string& cookieHeader, const std::string& name) {
  size_t at = 0;
  while (at < cookieHeader.size()) {
    size_t end = cookieHeader.find(';', at);
    if (end == std::string::npos) end = cookieHeader.size();
    // When only blanks remain, find_first_not_of gives npos, which fails b < end and moves on.
    size_t b = cookieHeader.find_first_not_of(' ', at);
    if (b < end && cookieHeader.compare(b, name.size(), name) == 0 && b + name.size() < end &&
        cookieHeader[b + name.size()] == '=') {
      return cookieHeader.substr(b + name.size() + 1, end - b - name.size() - 1);
    }
    // After the last pair, at becomes size()+1, which ends the loop.
    at = end + 1;
  }
  return {};
}

// issued_ starts at a random value and is bumped by both Login and NewSessionId.
Members::Members(const Catalogue& catalogue) : issued_(std::random_device{}()) {
  Member demo;
  demo.name = "demo";
  demo.password = "demo1234";
  demo.nickname = Gbk("Zorvik演示");
  demo.type = Gbk("普通会员");
  demo.points = 1280;
  demo.capacity = 50;
  demo.votesLeft = 5;
  // A few books on the shelf, two of them with a bookmark.
  const auto& books = catalogue.Books();
  // These are indices into the catalogue's book list, not book ids. Any index beyond its size is
  // skipped, so a small catalogue seeds fewer books.
  const int seeded[] = {0, 2, 9, 23};
  for (int i : seeded) {
    if (i >= static_cast<int>(books.size())) continue;
    const Book& b = books[i];
    ShelfEntry e{b.id, 0};
    // The value passed to ChapterId is capped by the book's chapterCount, so a book with fewer
    // than 12 chapters gets its chapterCount instead.
    if (i == 0) e.bookmark = Catalogue::ChapterId(b, std::min(12, b.chapterCount));
    if (i == 9) e.bookmark = Catalogue::ChapterId(b, std::min(3, b.chapterCount));
    demo.shelf.push_back(e);
  }
  members_[demo.name] = demo;

  Member reader;
  reader.name = Gbk("书虫");
  reader.password = "shuchong";
  reader.nickname = Gbk("书虫一号");
  reader.type = Gbk("VIP会员");
  reader.points = 56;
  reader.capacity = 5;
  reader.votesLeft = 1;
  members_[reader.name] = reader;

  // A password that a form body must carry percent-encoded: "&" ends a field, "%" starts an
  // escape, "+" stands for a blank and "=" parts a name from its value.
  Member symbols;
  symbols.name = "fuhao";
  symbols.password = "r&d%20+=1";
  symbols.nickname = Gbk("符号书友");
  symbols.type = Gbk("普通会员");
  symbols.points = 300;
  symbols.capacity = 10;
  symbols.votesLeft = 3;
  if (books.size() > 4) symbols.shelf.push_back({books[4].id, 0});
  members_[symbols.name] = symbols;
}

Member* Members::Lookup(const std::string& name) {
  auto it = members_.find(name);
  return it == members_.end() ? nullptr : &it->second;
}

std::optional<std::string> Members::Login(const std::string& name, const std::string& password) {
  std::lock_guard lock(mutex_);
  Member* m = Lookup(name);
  if (!m || m->password != password) return std::nullopt;
  // Each login bumps issued_ first, so two logins with the same name still seed the generator
  // differently.
  Random rng(++issued_ * 0x9E3779B97F4A7C15ULL + name.size());
  char token[40];
  // Two parts of at most 16 hex digits each, plus the terminator, fit the 40-byte buffer. Earlier
  // tokens of the same member are not removed here and stay valid until Logout.
  std::snprintf(token, sizeof token, "%016llX%08llX", rng.Next(), issued_);
  logins_[token] = name;
  return std::string(token);
}

std::string Members::NewSessionId() {
  std::lock_guard lock(mutex_);
  static const char* const kChars = "abcdefghijklmnopqrstuvwxyz012345";
  // Draws 24 characters; the alphabet has exactly 32 entries, so % 32 maps every draw onto one of
  // them.
  Random rng(++issued_ + 0xC0FFEE);
  std::string id;
  for (int i = 0; i < 24; ++i) id += kChars[rng.Next() % 32];
  return id;
}

void Members::Logout(const std::string& cookieHeader) {
  std::lock_guard lock(mutex_);
  // A header without the login cookie, or with an unknown token, leaves logins_ unchanged.
  logins_.erase(CookieValue(cookieHeader, kLoginCookie));
}

std::optional<Member> Members::ByCookie(const std::string& cookieHeader) const {
  std::string token = CookieValue(cookieHeader, kLoginCookie);
  // This check runs before locking, so a request without the cookie never waits on the mutex.
  if (token.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  auto it = logins_.find(token);
  if (it == logins_.end()) return std::nullopt;
  auto m = members_.find(it->second);
  // A token whose member is no longer in members_ yields nullopt, and logins_ itself is not
  // pruned.
  if (m == members_.end()) return std::nullopt;
  return m->second;
}

bool Members::Register(const std::string& name, const std::string& password) {
  // An empty name or password fails before the lock. A taken name fails under the lock, so two
  // concurrent registrations of one name cannot both succeed.
  if (name.empty() || password.empty()) return false;
  std::lock_guard lock(mutex_);
  if (members_.count(name)) return false;
  Member m;
  m.name = name;
  m.password = password;
  // New accounts take their login name as nickname.
  m.nickname = name;
  m.type = Gbk("普通会员");
  m.points = 10;
  m.capacity = 20;
  m.votesLeft = 2;
  members_[name] = m;
  return true;
}

Members::ShelfResult Members::AddToShelf(const std::string& member, int bookId) {
  std::lock_guard lock(mutex_);
  Member* m = Lookup(member);
  if (!m) return ShelfResult::kNoSuchMember;
  // The duplicate check comes before the capacity check, so a book already on a full shelf reports
  // kAlreadyThere, not kFull.
  for (const auto& e : m->shelf)
    if (e.bookId == bookId) return ShelfResult::kAlreadyThere;
  if (static_cast<int>(m->shelf.size()) >= m->capacity) return ShelfResult::kFull;
  m->shelf.push_back({bookId, 0});
  return ShelfResult::kAdded;
}

bool Members::RemoveFromShelf(const std::string& member, int bookId) {
  std::lock_guard lock(mutex_);
  Member* m = Lookup(member);
  if (!m) return false;
  auto it = std::find_if(m->shelf.begin(), m->shelf.end(),
                         [&](const ShelfEntry& e) { return e.bookId == bookId; });
  // An unknown member and a book not on the shelf both give false.
  if (it == m->shelf.end()) return false;
  m->shelf.erase(it);
  return true;
}

Members::ShelfResult Members::SetBookmark(const std::string& member, int bookId,
                                          long long chapterId) {
  std::lock_guard lock(mutex_);
  Member* m = Lookup(member);
  if (!m) return ShelfResult::kNoSuchMember;
  for (auto& e : m->shelf) {
    if (e.bookId == bookId) {
      e.bookmark = chapterId;
      // kAlreadyThere here means the existing entry's bookmark was overwritten. Only a new entry
      // is limited by capacity, so on a full shelf a book not yet there gets no bookmark.
      return ShelfResult::kAlreadyThere;
    }
  }
  if (static_cast<int>(m->shelf.size()) >= m->capacity) return ShelfResult::kFull;
  m->shelf.push_back({bookId, chapterId});
  return ShelfResult::kAdded;
}

bool Members::Vote(const std::string& member, int bookId) {
  std::lock_guard lock(mutex_);
  Member* m = Lookup(member);
  // A failed vote changes neither the member's allowance nor the tally, and nothing in this class
  // refills votesLeft.
  if (!m || m->votesLeft <= 0) return false;
  --m->votesLeft;
  ++votes_[bookId];
  return true;
}

// A book never voted for reports 0 without adding an entry to votes_.
long long Members::VotesFor(int bookId) const {
  std::lock_guard lock(mutex_);
  auto it = votes_.find(bookId);
  return it == votes_.end() ? 0 : it->second;
}

}  // namespace zorvik::demo
