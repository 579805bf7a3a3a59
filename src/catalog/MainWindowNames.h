#pragma once
// Names and fixed texts of the main window that the catalogue handlers use, as GBK. The window
// and control names are those of ui/ControlNames.h, which the layouts are built from.

#include <string>

#include "text/Gbk.h"
#include "ui/ControlNames.h"

namespace zorvik::catalog::names {

inline const std::string kMainWindow = ui::names::main::kWindow;
inline const std::string& BookList() { return text::Gbk(ui::names::main::kBookList); }
inline const std::string& ListGroup() { return text::Gbk(ui::names::main::kListGroup); }
inline const std::string& LoadingPanel() { return text::Gbk(ui::names::main::kLoadingPanel); }
inline const std::string& PageText() { return text::Gbk(ui::names::main::kPageText); }
inline const std::string& SearchBox() { return text::Gbk(ui::names::main::kSearchBox); }
inline const std::string& SearchButton() { return text::Gbk(ui::names::main::kSearchButton); }
inline const std::string& PageBox() { return text::Gbk(ui::names::main::kPageBox); }
inline const std::string& GoButton() { return text::Gbk(ui::names::main::kGoButton); }
inline const std::string& FirstPage() { return text::Gbk(ui::names::main::kFirstPage); }
inline const std::string& PreviousPage() { return text::Gbk(ui::names::main::kPreviousPage); }
inline const std::string& NextPage() { return text::Gbk(ui::names::main::kNextPage); }
inline const std::string& LastPage() { return text::Gbk(ui::names::main::kLastPage); }

inline const std::string& MainCaption() {
  return text::Gbk("Zorvik小说阅读器 V1.0版 - 摆脱关不尽的弹窗,尽情享受绿色阅读的快感!");
}
inline const std::string& SearchPlaceholder() {
  return text::Gbk("请输入您要查询的小说或作者名称");
}

}  // namespace zorvik::catalog::names
