/*
 * Builds the main window's 18 catalogue labels in a table made on the first call and kept for the
 * program's life. Each label pairs a GBK caption and control name with a list path and its loader.
 * SelectLabel uses the path and loader to build the load address, and LatestUpdatesLabel picks one
 * entry by its position.
 */
#include "catalog/CatalogLabels.h"

#include "text/Gbk.h"

namespace zorvik::catalog {
namespace {

// The control name is the converted caption with "_" appended, so a label captioned "X" is the
// control "X_".
CatalogLabel Label(const char* caption, const char* path, Loader loader) {
  std::string name = text::Gbk(caption);
  return {name + "_", name, path, loader};
}

}  // namespace

const std::vector<CatalogLabel>& CatalogLabels() {
  // Catalog paths end in "page=": SelectLabel appends "1" and paging appends the page number it
  // moves to. Ranking paths are used as they stand.
  static const std::vector<CatalogLabel> labels = {
      Label("玄幻魔法", "/Book/ShowBookList.aspx?tclassid=1&page=", Loader::Catalog),
      Label("武侠仙侠", "/Book/ShowBookList.aspx?tclassid=2&page=", Loader::Catalog),
      Label("都市言情", "/Book/ShowBookList.aspx?tclassid=3&page=", Loader::Catalog),
      Label("历史军事", "/Book/ShowBookList.aspx?tclassid=4&page=", Loader::Catalog),
      Label("网游竞技", "/Book/ShowBookList.aspx?tclassid=5&page=", Loader::Catalog),
      Label("灵异科幻", "/Book/ShowBookList.aspx?tclassid=6&page=", Loader::Catalog),
      Label("耽美同人", "/Book/ShowBookList.aspx?tclassid=7&page=", Loader::Catalog),
      Label("全本完结", "/Book/ShowBookOver.aspx?page=", Loader::Catalog),
      Label("最新入库", "/Book/ShowBookTop.aspx?id=12", Loader::Ranking),
      Label("最近更新", "/Book/ShowBookList.aspx?page=", Loader::Catalog),
      Label("点击总榜", "/Book/ShowBookTop.aspx?id=1", Loader::Ranking),
      Label("总推荐榜", "/Book/ShowBookTop.aspx?id=4", Loader::Ranking),
      Label("月排行榜", "/Book/ShowBookTop.aspx?id=2", Loader::Ranking),
      Label("月推荐榜", "/Book/ShowBookTop.aspx?id=5", Loader::Ranking),
      Label("周排行榜", "/Book/ShowBookTop.aspx?id=3", Loader::Ranking),
      Label("周推荐榜", "/Book/ShowBookTop.aspx?id=6", Loader::Ranking),
      Label("总收藏榜", "/Book/ShowBookTop.aspx?id=7", Loader::Ranking),
      Label("总字数榜", "/Book/ShowBookTop.aspx?id=8", Loader::Ranking),
  };
  return labels;
}

// Index 9 counts from 0 past the eight category and completed-works labels and one ranking, so
// reordering the table changes which list the program starts on.
const CatalogLabel& LatestUpdatesLabel() { return CatalogLabels()[9]; }

}  // namespace zorvik::catalog
