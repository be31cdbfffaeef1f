// The board file as a whole: reading it within its bounds, parsing it, the faults and their
// places, and the check that nothing stands outside its two sections.
#include "boardfile/board_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "boardfile/board_section.h"
#include "boardfile/board_shape.h"
#include "boardfile/parsed_nodes.h"

namespace boardfile {

namespace {

// Anything outside printable ASCII, from a parser's message or a path, as '?', so that no
// byte of the file can reach the terminal the message is printed on.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < kFirstPrintable || static_cast<unsigned char>(c) >= kDelete)
      c = '?';
  return out;
}

}  // namespace

BoardFileError::BoardFileError(const std::string& file, FilePlace where, const std::string& message)
    : std::runtime_error(Printable(file) + ":" + std::to_string(where.line) + ":" +
                         std::to_string(where.column) + ": " + Printable(message)),
      place(where) {}

struct BoardFile::Parsed {
  TomlNode root;
};

BoardFile::BoardFile(std::string path, std::string text)
    : path_(std::move(path)), text_(std::move(text)), parsed_(std::make_unique<Parsed>()) {}
BoardFile::BoardFile(BoardFile&&) noexcept = default;
BoardFile::~BoardFile() = default;

void CheckBoardFileSize(size_t bytes, const std::string& path) {
  if (bytes > kMaxBoardFileBytes)
    throw BoardFileError(
        path, {}, "longer than " + std::to_string(kMaxBoardFileBytes) + " bytes: not a board file");
}

BoardFile BoardFile::Read(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr)
    throw BoardFileError(path, {}, std::string("cannot be read: ") + std::strerror(errno));
  std::string text;
  char buffer[4096];
  size_t got = 0;
  bool tooLong = false;
  while (!tooLong && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    text.append(buffer, got);
    tooLong = text.size() > kMaxBoardFileBytes;
  }
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  CheckBoardFileSize(text.size(), path);
  if (failed) throw BoardFileError(path, {}, "cannot be read");
  return Parse(text, path);
}

BoardFile BoardFile::Parse(std::string_view text, const std::string& path) {
  BoardFile file(path, std::string(text));
  // The parser follows dotted keys and brackets by recursion: bound them before it runs.
  if (const std::optional<ShapeFault> fault = FindShapeFault(file.text_))
    throw BoardFileError(path, fault->place, fault->message);
  if (const std::optional<TomlFault> fault = ParseToml(file.text_, file.parsed_->root))
    throw BoardFileError(path, fault->place, fault->message);
  return file;
}

void BoardFile::Fail(FilePlace place, const std::string& message) const {
  throw BoardFileError(path_, place, message);
}

BoardFile::Section BoardFile::Open(std::string_view name,
                                   std::span<const std::string_view> keys) const {
  const TomlNode& root = parsed_->root;
  for (std::string_view section : kBoardSections)
    if (name == section) RejectOtherSections();
  const TomlNode* node = root.Find(name);
  if (node == nullptr) Fail({}, "no [" + std::string(name) + "] section");
  if (!node->IsTable()) Fail(PlaceOf(*node), std::string(name) + " must be a section");
  Section section(*this, node, std::string(name), PlaceOf(*node));
  section.RejectOtherKeys(keys);
  return section;
}

bool BoardFile::Has(std::string_view name) const { return parsed_->root.Find(name) != nullptr; }

void BoardFile::RejectOtherSections() const {
  const size_t other = FirstOtherKey(parsed_->root, kBoardSections);
  if (other == kAllKnown) return;
  const std::string& key = parsed_->root.keys[other];
  const TomlNode& value = parsed_->root.items[other];
  // The name is the file's own text: only a plain one is repeated.
  bool plain = !key.empty() && key.size() <= 32;
  for (char c : key)
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-');
  const std::string name = plain ? key : std::string("here");
  if (value.IsTable())
    Fail(PlaceOf(value), "unknown section " + (plain ? "[" + name + "]" : name) +
                             "; a board file has [tunnelad] and [bannerad]");
  Fail(PlaceOf(value), "unknown key " + name + "; each text belongs in [tunnelad] or [bannerad]");
}

FilePlace BoardFile::PlaceOfCharacter(FilePlace place, size_t index) const {
  // The value's first byte: the start of its line, then column - 1 characters on.
  size_t at = 0;
  for (uint32_t line = 1; line < place.line; ++line) {
    at = text_.find('\n', at);
    if (at == std::string::npos) return place;
    ++at;
  }
  for (uint32_t c = 1; c < place.column && at < text_.size(); ++c) DecodeUtf8(text_, at);
  const std::string_view rest = std::string_view(text_).substr(at);
  if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) return place;
  const char quote = rest[0];
  const bool multiLine = rest.size() >= 3 && rest[1] == quote && rest[2] == quote;
  const bool basic = quote == '"';
  FilePlace here = place;
  const auto step = [&](size_t count) {
    for (size_t i = 0; i < count && at < text_.size(); ++i) {
      if (text_[at] == '\n') {
        ++here.line;
        here.column = 1;
        ++at;
      } else {
        DecodeUtf8(text_, at);
        ++here.column;
      }
    }
  };
  step(multiLine ? 3 : 1);
  // A multi-line string drops the line break right after its opening quotes.
  if (multiLine && text_.compare(at, 1, "\n") == 0) step(1);
  if (multiLine && text_.compare(at, 2, "\r\n") == 0) step(2);
  for (size_t seen = 0; at < text_.size(); ++seen) {
    if (basic && text_[at] == '\\') {
      const char kind = at + 1 < text_.size() ? text_[at + 1] : '\0';
      if (multiLine && (kind == ' ' || kind == '\t' || kind == '\n' || kind == '\r')) {
        // A line-ending backslash: it and the blanks after it stand for nothing.
        step(1);
        while (at < text_.size() && std::strchr(" \t\r\n", text_[at]) != nullptr) step(1);
        --seen;
        continue;
      }
      if (seen == index) return here;
      step(kind == 'u' ? 6 : kind == 'U' ? 10 : 2);
      continue;
    }
    if (seen == index) return here;
    step(1);
  }
  return place;
}

int ReportBoardFileError(const BoardFileError& error) {
  const std::string line = std::string(error.what()) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return cli::kExitBadBoard;
}

}  // namespace boardfile
