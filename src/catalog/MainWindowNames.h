#pragma once
// Names and fixed texts of the main window that the catalogue handlers use, as GBK.

#include <string>

#include "net/Gbk.h"

namespace zorvik::catalog::names {

inline const std::string kMainWindow = "MainWindow";
inline const std::string& BookList() { return net::Gbk("超级列表框1"); }
inline const std::string& ListGroup() { return net::Gbk("分组框3"); }
inline const std::string& LoadingPanel() { return net::Gbk("加载中_"); }
inline const std::string& PageText() { return net::Gbk("页码_"); }
inline const std::string& SearchBox() { return net::Gbk("编辑框1"); }
inline const std::string& SearchButton() { return net::Gbk("按钮1"); }
inline const std::string& PageBox() { return net::Gbk("编辑框2"); }
inline const std::string& GoButton() { return net::Gbk("GO_"); }
inline const std::string& FirstPage() { return net::Gbk("首页_"); }
inline const std::string& PreviousPage() { return net::Gbk("上一页_"); }
inline const std::string& NextPage() { return net::Gbk("下一页_"); }
inline const std::string& LastPage() { return net::Gbk("最后页_"); }

inline const std::string& MainCaption() {
  return net::Gbk("Zorvik小说阅读器 V1.0版 - 摆脱关不尽的弹窗,尽情享受绿色阅读的快感!");
}
inline const std::string& SearchPlaceholder() { return net::Gbk("请输入您要查询的小说或作者名称"); }

}  // namespace zorvik::catalog::names
