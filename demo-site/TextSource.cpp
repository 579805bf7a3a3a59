/*
 * Builds GBK text for the demo site from fortune-format poem files, or from a seeded generator
 * when fewer than 200 usable lines are found. The constructor reads both files into lines_ and
 * titles_, drops them and generates instead if the count is short, and then SplitClauses cuts
 * every line at its punctuation into clauses_. Random yields the same sequence for the same seed,
 * so generated text repeats between runs.
 */
#include "TextSource.h"

#include <fstream>

#include "text/Gbk.h"

namespace zorvik::demo {
namespace {

// The fortune files colour their heading lines with terminal escapes.
std::string StripEscapes(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // ESC '[' is skipped up to its closing 'm', and the loop's ++i then steps past the 'm' itself.
    // A sequence with no 'm' drops the rest of the line.
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      i += 2;
      while (i < s.size() && s[i] != 'm') ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}

std::string TrimAscii(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A GBK line that converted cleanly and holds only two-byte characters.
bool AllDoubleByte(const std::string& gbk) {
  // Odd lengths fail at once. Then each lead byte is checked, since in GBK a byte below 0x81 is a
  // single-byte ASCII character.
  if (gbk.empty() || gbk.size() % 2) return false;
  for (size_t i = 0; i < gbk.size(); i += 2)
    if (static_cast<unsigned char>(gbk[i]) < 0x81) return false;
  return true;
}

// Common characters for the generated text when no poems are installed.
constexpr const char* kCommon =
    "天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏云腾致雨露结为霜金生丽水玉出昆冈剑号巨阙"
    "珠称夜光果珍李柰菜重芥姜海咸河淡鳞潜羽翔龙师火帝鸟官人皇始制文字乃服衣裳推位让国有虞陶唐"
    "山川风雪春花秋月江湖长歌少年英雄明灯古道西风孤城落日青衫白马千里万家归客远行清泉松间竹影";

}  // namespace

unsigned long long Random::Next() {
  unsigned long long z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

int Random::Between(int lo, int hi) {
  if (hi <= lo) return lo;
  // There are hi - lo + 1 possible results; for example, Between(2, 4) takes Next() % 3 and adds
  // 2.
  return lo + static_cast<int>(Next() % static_cast<unsigned long long>(hi - lo + 1));
}

TextSource::TextSource(const std::string& folder) {
  ReadFortuneFile(folder + "/tang300.u8");
  ReadFortuneFile(folder + "/song100.u8");
  // With 200 or more lines the poems are used. With fewer, the titles read are dropped too, so
  // lines and titles come from one source.
  fromPoems_ = lines_.size() >= 200;
  if (!fromPoems_) {
    lines_.clear();
    titles_.clear();
    Generate();
  }
  SplitClauses();
}

void TextSource::ReadFortuneFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::string line;
  bool heading = true;  // the first two lines of a record: title and author
  int headingLines = 0;
  while (std::getline(in, line)) {
    line = TrimAscii(StripEscapes(line));
    // A line that is only '%' ends a record; the next two lines are its heading.
    if (line == "%") {
      heading = true;
      headingLines = 0;
      continue;
    }
    if (heading) {
      if (++headingLines == 1) {
        size_t b = line.find("《");
        size_t e = line.find("》");
        if (b != std::string::npos && e != std::string::npos && e > b) {
          // The title starts 3 bytes after the position of 《, which is the length of that mark in
          // UTF-8.
          std::string t = text::Utf8ToGbk(line.substr(b + 3, e - b - 3));
          if (AllDoubleByte(t)) titles_.push_back(t);
        }
      }
      if (headingLines == 2) heading = false;
      continue;
    }
    if (line.empty()) continue;
    std::string gbk = text::Utf8ToGbk(line);
    // Lines with characters GBK lacks, or with Latin text, are left out.
    if (AllDoubleByte(gbk) && gbk.size() >= 8) lines_.push_back(gbk);
  }
}

void TextSource::Generate() {
  const std::string chars = text::Utf8ToGbk(kCommon);
  const int n = static_cast<int>(chars.size() / 2);
  const std::string comma = text::Utf8ToGbk("，");
  const std::string stop = text::Utf8ToGbk("。");
  // A fixed seed makes the generated lines and titles the same on every run.
  Random rng(20261213);
  auto clause = [&](int len) {
    std::string s;
    for (int i = 0; i < len; ++i) s += chars.substr(2 * rng.Between(0, n - 1), 2);
    return s;
  };
  for (int i = 0; i < 600; ++i) {
    int len = rng.Between(0, 1) ? 5 : 7;
    lines_.push_back(clause(len) + comma + clause(len) + stop);
  }
  for (int i = 0; i < 80; ++i) titles_.push_back(clause(rng.Between(2, 4)));
}

void TextSource::SplitClauses() {
  for (const std::string& line : lines_) {
    std::string cur;
    for (size_t i = 0; i + 1 < line.size(); i += 2) {
      unsigned char lead = static_cast<unsigned char>(line[i]);
      // GBK punctuation lives in rows A1-A9; characters start at B0.
      if (lead < 0xB0) {
        // Only runs of at least two characters (4 bytes) become clauses. A five-character run
        // before '，' is 10 bytes and is kept; a lone character is dropped.
        if (cur.size() >= 4) clauses_.push_back(cur);
        cur.clear();
      } else {
        cur.append(line, i, 2);
      }
    }
    if (cur.size() >= 4) clauses_.push_back(cur);
  }
}

}  // namespace zorvik::demo
