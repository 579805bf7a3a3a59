/*
 * Rewrites a GBK page by applying a fixed list of literal replacements in order, each pass working
 * over the whole output of the previous one.
 */
#include "ChangedMarkup.h"

#include <vector>

#include "text/Gbk.h"
#include "text/Text.h"

namespace zorvik::demo {
namespace {

struct Rename {
  std::string from, to;
};

// In this order: the list entries get a class before every class is renamed.
const std::vector<Rename>& Renames() {
  // <h1> becomes <h2 class="v2-title"> only after the class-prefix pass, so its class is not
  // prefixed twice. The GBK-converted pairs match the page's GBK bytes.
  static const std::vector<Rename> renames = {
      {"<dd>", "<dd class=\"chapter\">"},
      {"class=\"", "class=\"v2-"},
      {"<font color=", "<font data-color="},
      {"<h1>", "<h2 class=\"v2-title\">"},
      {"</h1>", "</h2>"},
      {"CommendDiv", "v2-commend"},
      {text::Gbk("IE收藏本书"), text::Gbk("收藏本书")},
      {text::Gbk("<!--简介开始-->"), "<!--intro-->"},
      {text::Gbk("<!--简介结束-->"), "<!--/intro-->"},
  };
  return renames;
}

}  // namespace

std::string ChangedMarkup(std::string_view page) {
  std::string changed(page);
  for (const Rename& r : Renames()) changed = text::ReplaceAll(changed, r.from, r.to);
  return changed;
}

}  // namespace zorvik::demo
