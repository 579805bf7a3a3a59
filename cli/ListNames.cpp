/*
 * Pairs each catalogue label with its caption in UTF-8 and, where kAliases lists one, an ASCII
 * alias, and finds a list by either.
 */
#include "ListNames.h"

#include <utility>

#include "text/Gbk.h"
#include "text/Text.h"

namespace zorvik::cli {
namespace {

// The alias of each caption.
constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
    {"玄幻魔法", "fantasy"},       {"武侠仙侠", "wuxia"},
    {"都市言情", "urban"},         {"历史军事", "history"},
    {"网游竞技", "games"},         {"灵异科幻", "scifi"},
    {"耽美同人", "fanfic"},        {"全本完结", "completed"},
    {"最新入库", "newest"},        {"最近更新", "latest"},
    {"点击总榜", "top-clicks"},    {"总推荐榜", "top-recommended"},
    {"月排行榜", "month-clicks"},  {"月推荐榜", "month-recommended"},
    {"周排行榜", "week-clicks"},   {"周推荐榜", "week-recommended"},
    {"总收藏榜", "top-collected"}, {"总字数榜", "top-words"},
};

}  // namespace

const std::vector<ListName>& ListNames() {
  // Built once on first use, so the pointers FindList returns stay valid for the program's life. A
  // caption with no equal key in kAliases keeps an empty alias.
  static const std::vector<ListName> names = [] {
    std::vector<ListName> v;
    for (const catalog::CatalogLabel& label : catalog::CatalogLabels()) {
      ListName n{&label, text::GbkToUtf8(label.caption), {}};
      for (const auto& [caption, alias] : kAliases)
        if (caption == n.name) n.alias = alias;
      v.push_back(std::move(n));
    }
    return v;
  }();
  return names;
}

const ListName* FindList(std::string_view nameOrAlias) {
  const std::string lower = text::AsciiLower(nameOrAlias);
  for (const ListName& n : ListNames())
    if (n.name == nameOrAlias || (!n.alias.empty() && n.alias == lower)) return &n;
  return nullptr;
}

}  // namespace zorvik::cli
