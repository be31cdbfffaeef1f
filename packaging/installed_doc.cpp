// installed_doc IN OUT: a page of the source tree's docs as the package installs it. The
// installed package has its own commands (board make, tunnelad, man board) and no source
// tree, so every block of the page that speaks of the tree's scripts (a paragraph, a list
// item, a table row or a fenced example that names scripts/) is left out, with a heading
// that is left with nothing under it. The rest of the page stays as it is, byte for byte.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kSourceTree = "scripts/";

bool IsHeading(const std::string& line) { return !line.empty() && line[0] == '#'; }
bool IsFence(const std::string& line) { return line.rfind("```", 0) == 0; }
bool IsBlank(const std::string& line) {
  return line.find_first_not_of(" \t\r") == std::string::npos;
}
// A line that starts a block of its own within a paragraph-less run: a list item or a row.
bool StartsItem(const std::string& line) {
  const size_t at = line.find_first_not_of(' ');
  if (at == std::string::npos) return false;
  return line.compare(at, 2, "- ") == 0 || line.compare(at, 2, "* ") == 0 || line[at] == '|';
}

struct Block {
  std::vector<std::string> lines;
  bool Names() const {
    for (const std::string& line : lines)
      if (line.find(kSourceTree) != std::string::npos) return true;
    return false;
  }
};

// The page as blocks: headings, fenced examples, list items and rows each one, paragraphs and
// blank runs one each.
std::vector<Block> Blocks(std::istream& in) {
  std::vector<Block> blocks;
  std::string line;
  bool fenced = false;
  while (std::getline(in, line)) {
    const bool blank = IsBlank(line);
    const bool startNew = fenced
                              ? false
                              : (blocks.empty() || IsHeading(line) || IsFence(line) ||
                                 StartsItem(line) || blank != IsBlank(blocks.back().lines.back()) ||
                                 IsHeading(blocks.back().lines.back()) ||
                                 (IsFence(blocks.back().lines.front()) && !blank));
    if (startNew) blocks.emplace_back();
    blocks.back().lines.push_back(line);
    if (IsFence(line)) fenced = !fenced;
  }
  return blocks;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: installed_doc IN OUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "installed_doc: %s: cannot be read\n", argv[1]);
    return 1;
  }
  std::vector<Block> blocks = Blocks(in);
  std::vector<bool> kept(blocks.size(), true);
  for (size_t i = 0; i < blocks.size(); ++i) kept[i] = !blocks[i].Names();
  // A heading whose section lost everything but blank lines goes too.
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (!IsHeading(blocks[i].lines.front())) continue;
    bool content = false;
    for (size_t j = i + 1; j < blocks.size() && !IsHeading(blocks[j].lines.front()); ++j)
      content = content || (kept[j] && !IsBlank(blocks[j].lines.front()));
    kept[i] = content;
  }
  std::ostringstream out;
  bool lastBlank = true;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (!kept[i]) continue;
    const bool blank = IsBlank(blocks[i].lines.front());
    if (blank && lastBlank) continue;  // no two blank runs where a block went
    for (const std::string& line : blocks[i].lines) out << line << '\n';
    lastBlank = blank;
  }
  std::ofstream file(argv[2], std::ios::binary);
  file << out.str();
  if (!file) {
    std::fprintf(stderr, "installed_doc: %s: cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
