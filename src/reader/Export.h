#pragma once
// A downloaded book written out as one file for other readers: plain text (UTF-8 or GBK) or
// EPUB 3. The chapters' text files in, one file out; no network, no windows, any thread.
//
// The file is written beside its final name and renamed over it only when whole: on a failure
// (a full disk, an unreadable chapter) nothing is left behind and a file already at the name
// stays as it was. Memory holds one chapter at a time, however long the book.
//
// Plain text: UTF-8 starts with a byte order mark, GBK has none; every line ends in CR LF, which
// Windows' Notepad and e-readers both take. The book's title, "作者：" and the author, "内容简介"
// and the introduction, then each chapter: its title alone on a line, a blank line, its text.
//
// EPUB 3 (checked by epubcheck): a title page with the cover, the introduction and the author,
// one page per chapter, the navigation document and an NCX for older reading systems. The
// identifier is "urn:zorvik:book:" and the book's id, the same in every export of the book, so
// that a reading system can tell a new export from another book.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::reader {

struct ExportChapter {
  std::string title;  // GBK, plain text
  // The chapter's cleaned text (GBK, in the site's line markup: "<br>", "&nbsp;"). No file at
  // the path, or an empty path: the chapter is missing.
  std::filesystem::path textFile;
};

struct ExportBook {
  std::string id;            // the site's book id
  std::string title;         // GBK, plain text
  std::string author;        // GBK, plain text
  std::string introduction;  // GBK, in the site's line markup
  std::string cover;         // the image's bytes (JPEG, PNG or GIF); other bytes are left out
  std::vector<ExportChapter> chapters;  // in reading order
};

enum class ExportFormat { kTxtUtf8, kTxtGbk, kEpub };

struct ExportResult {
  bool ok = false;
  // When !ok: for the user, in GBK, "导出失败：" with what went wrong and the system's reason.
  std::string error;
  // When ok: the titles (GBK) of the chapters that had no text, in book order. The export says
  // "（本章缺失）" in their place.
  std::vector<std::string> missing;
};

// Told, as each chapter is written, how many are written with it and how many the book has;
// false stops the export ("导出已取消"), as a failure does.
using ExportProgress = std::function<bool(std::size_t written, std::size_t chapters)>;

// Writes the book to `out` (a path as the file system spells it) in the format.
ExportResult ExportBookTo(const ExportBook& book, ExportFormat format,
                          const std::filesystem::path& out, const ExportProgress& progress = {});

// Text in the site's line markup as plain lines, in UTF-8: "<br>" ends a line, "<p>" and
// "</p>" a paragraph, "&nbsp;" is a space and the other entities are decoded, other tags (and
// the content of script and style) go, and so do the page source's own line ends and control
// characters. Spaces at a line's end go; runs of blank lines become one, and there is none at
// the start or the end.
std::vector<std::string> MarkupLines(std::string_view gbk);

}  // namespace zorvik::reader
