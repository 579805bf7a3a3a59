#pragma once
// zorvik-cli's download and export. download takes a whole book into the reader's cache
// folder with the reader's own download engine, its state kept in the reader's library file,
// so that the reader finds the chapters there and either goes on where the other stopped.
// export writes a downloaded book out as one TXT or EPUB file, as the reader's download
// window does.

#include "Commands.h"

namespace zorvik::cli {

// download BOOKID [--pause MS]: the summary line on standard output once the book's chapter
// list was read, whatever the ending (nothing before). Progress through live. Ctrl-C stops it
// with what was fetched kept.
Outcome DownloadBook(const Invocation& inv, const core::Settings& settings, const Live& live);

// export BOOKID --format txt|epub [--encoding utf8|gbk] -o FILE: needs a kept download; the
// introduction and the cover come from the site when it answers. The chapters it lacks are
// listed on standard error.
Outcome ExportBook(const Invocation& inv, const core::Settings& settings, const Live& live);

}  // namespace zorvik::cli
