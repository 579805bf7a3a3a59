#pragma once
// From a chapter page to the text the reader shows: cut out, cleaned of the site's watermark
// paragraphs, and put into the service host's page template. Pure, over GBK text.

#include <string>
#include <string_view>

namespace zorvik::reader {

// The text cut at every separator (found ignoring letter case), without the pieces that
// contain word (exact), each remaining piece followed by the separator argument. An empty piece
// between two separators gives a bare separator. An empty separator leaves the text as it is.
std::string DropParagraphs(std::string_view text, std::string_view separator,
                           std::string_view word);

// The chapter's text from its page: between the page's markers, without stray "</div>",
// without the paragraphs that name the site or hold a web address, and without the run of
// line breaks the site pads with. Each paragraph pass appends one separator before it cuts, so
// the second pass leaves an empty last piece, kept as a bare "<br><br>": the text ends in
// "<br><br><br><br>", and a page without the markers gives exactly that.
std::string CleanChapterText(std::string_view page);

// Whether a chapter page says that the site has changed its pages: the page came whole (it
// closes its html) yet lacks the markers the chapter's text stands between, and it is none of
// the site's message pages (a chapter that does not exist). CleanChapterText then gives only
// its line breaks.
bool ChapterPageLooksChanged(std::string_view page);

// The template with every "<!--章节名-->" replaced by the title and the chapter text put after
// every "<!--正文开始-->".
std::string FillTemplate(std::string_view pageTemplate, std::string_view title,
                         std::string_view text);

}  // namespace zorvik::reader
