#pragma once
// The Chinese text the demo site is made of: lines of public-domain Tang and Song poems from
// the distribution's fortune files, or generated lines when those files are absent. All GBK.

#include <string>
#include <vector>

namespace zorvik::demo {

class TextSource {
 public:
  // Reads tang300.u8 and song100.u8 from folder; falls back to generated text.
  explicit TextSource(const std::string& folder);

  // Whole poem lines ("…，…。"), in file order, GBK.
  const std::vector<std::string>& Lines() const { return lines_; }
  // Clauses of those lines without punctuation (two-byte characters only), GBK.
  const std::vector<std::string>& Clauses() const { return clauses_; }
  // Poem titles without the 《》, GBK.
  const std::vector<std::string>& Titles() const { return titles_; }
  bool FromPoems() const { return fromPoems_; }

 private:
  void ReadFortuneFile(const std::string& path);
  void Generate();
  void SplitClauses();

  std::vector<std::string> lines_;
  std::vector<std::string> clauses_;
  std::vector<std::string> titles_;
  bool fromPoems_ = false;
};

// Deterministic pseudo-random numbers (splitmix64): the same seed gives the same site.
class Random {
 public:
  explicit Random(unsigned long long seed) : state_(seed) {}
  unsigned long long Next();
  // Uniform in [lo, hi].
  int Between(int lo, int hi);

 private:
  unsigned long long state_;
};

}  // namespace zorvik::demo
