#pragma once
// The GBK text routines every parser is built from. Text is GBK bytes; positions are 1-based
// and a search that finds nothing gives -1. Searches walk the text character by character, so
// a match never starts on the trail byte of a two-byte character (a byte of 0x80 or above is a
// lead byte and is stepped over with the byte after it). Ignoring case folds only A-Z/a-z.
// Every routine costs one pass over its text, however many matches it meets.

#include <string>
#include <string_view>
#include <vector>

namespace zorvik::text {

// Text ends at the first zero byte: a byte block turned into text stops there.
std::string ToText(std::string_view bytes);

// Position of needle in text from start (below 1 is taken as 1; beyond the end finds
// nothing). An empty text contains nothing; an empty needle is found at the start position.
int Find(std::string_view text, std::string_view needle, int start = 1, bool ignoreCase = false);

// Pieces between separators; the empty piece after a separator at the very end is not
// produced, an empty text gives no pieces.
std::vector<std::string> Split(std::string_view text, std::string_view separator,
                               bool ignoreCase = false);

// Every occurrence of needle replaced, left to right, double-byte aware.
std::string ReplaceAll(std::string_view text, std::string_view needle, std::string_view replacement,
                       bool ignoreCase = false);

// n bytes of text from the 1-based position p; empty when p < 1, p beyond the end or n <= 0;
// clipped at the end.
std::string Mid(std::string_view text, int p, int n);

// Blanks (0x20 and the ideographic space A1 A1) removed from both ends.
std::string Trim(std::string_view text);
std::string_view TrimView(std::string_view text);
// Every blank removed.
std::string RemoveBlanks(std::string_view text);

// ASCII letters folded; other bytes unchanged.
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);

// A text read as a number: blanks removed, C's text-to-number from the start, 0 for none.
double ReadNumber(std::string_view text);

// The text between a left and a right marker. The right marker is searched from the start of
// the left one. Modes: 1 both markers, 2 left only, 3 right only, any other neither.
std::string TextBetween(std::string_view text, std::string_view left, std::string_view right,
                        bool caseSensitive = false, int mode = 0);
// The same without a copy where the result is a part of text; where it must be put together
// (a right marker added that text does not hold there, a left marker removed from inside) it
// is built in scratch. The result lives as long as text and scratch.
std::string_view TextBetweenView(std::string_view text, std::string_view left,
                                 std::string_view right, std::string& scratch,
                                 bool caseSensitive = false, int mode = 0);

// The text after the last left marker that is followed by text, up to the next right marker.
std::string TextAfterLastBetween(std::string_view text, std::string_view left,
                                 std::string_view right);
std::string_view TextAfterLastBetweenView(std::string_view text, std::string_view left,
                                          std::string_view right);

// 1-based number of the first "\r\n" line that contains needle; 0 if none does.
int FindLineContaining(std::string_view text, std::string_view needle, bool caseSensitive = false);

// The n-th "\r\n" line (1-based); empty when there is none. A final "\r\n" adds no line.
std::string LineAt(std::string_view text, int n);

// LineAt(text, FindLineContaining(text, needle, caseSensitive)) in one pass, as a part of text.
std::string_view LineContaining(std::string_view text, std::string_view needle,
                                bool caseSensitive = false);

// Every byte but 0-9, A-Z, a-z as "%XX" (upper-case hex); a blank is "%20".
std::string UrlEncode(std::string_view text);

// Address parts: the host in lower case (with ":port" when withPort), the port (80 when
// none; 0 when the text after the colon is no number or none that a port can be), the path
// with query and fragment ("/" when none).
std::string UrlHost(std::string_view url, bool withPort = false);
int UrlPort(std::string_view url);
std::string UrlPath(std::string_view url);

}  // namespace zorvik::text
