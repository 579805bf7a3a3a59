#pragma once
// The page chrome every page of the novel site shares: head, top bar, logo and search box,
// the navigation and the footer. GBK, lines ending in "\r\n".
//
// The navigation ends with "完成作品</font></a></li></ul></div>" and nothing in the chrome
// holds an <h1>, "absmiddle" or list-row markup, so the markers the reader looks for are
// found only where the page content puts them.

#include <string>

namespace zorvik::demo {

struct Book;

// From the doctype to the navigation; pageTitle is GBK.
std::string PageHead(const std::string& pageTitle);
// Footer and closing tags.
std::string PageFoot();
// A whole message page: the answer in the heading, after the icon
// ("<img … align=\"absmiddle\" />&nbsp;" + answer + "</h1>").
std::string MessagePage(const std::string& answer, bool ok, const std::string& redirect = {});
// The "please log in first" page of the member area; holds "请先登陆!".
std::string LoginFirstPage();
// The member area's left menu.
std::string MemberMenu();
// A book's title as pages name it: 《title》, GBK.
std::string InBookTitle(const Book& b);

}  // namespace zorvik::demo
