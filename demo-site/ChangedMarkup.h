#pragma once
// The novel site after a redesign: the same pages, data and texts, with the markup the reader
// finds its way by renamed, as a site's new templates do. Every class gets a prefix, the
// colours' font tags, the chapter heading, the list entries and the marker comments take other
// names, so that no parser of the reader finds a row, a page number, a book's information or a
// chapter's text in them. Message pages change with the rest; the texts stay as they were.

#include <string>
#include <string_view>

namespace zorvik::demo {

// An HTML page of the novel site (GBK) in its redesigned markup.
std::string ChangedMarkup(std::string_view page);

}  // namespace zorvik::demo
