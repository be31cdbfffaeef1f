// The web page of one board from the built page's files (make_web.h). The served page is the
// templates as they are, index.html with its title and password set, and the board file
// beside them; the single-file page is that index.html with every file it loads put inline:
// the style and scripts as text, each ad's wasm and the board file as base64, which board.js
// and page.js take in place of fetching them.
#include "programs/board/make_web.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>
#include <system_error>

#include "bannerad/board_file/banner_board_file.h"
#include "bannerad/infoscreen.h"
#include "cli/output_files.h"
#include "tunnelad/board_file/tunnel_board_file.h"

namespace board {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBoardFile = "board.toml";
constexpr const char* kIndex = "index.html";
// The ads whose script and wasm the single-file page carries, in the page's load order.
constexpr const char* kAds[] = {"tunnelad", "bannerad"};

// What went wrong, to stop at: MakeWebPage turns it into its error.
struct Problem {
  std::string what;
};

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    for (size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < left ? static_cast<uint8_t>(bytes[i + k]) : 0u);
    for (size_t k = 0; k < 4; ++k) out += k <= left ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

std::string HtmlText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The template's files by name, read whole.
std::map<std::string, std::string> ReadTemplates(const fs::path& folder) {
  std::error_code failure;
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name == kBoardFile || name == kSingleFilePage) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (!in.good() && !in.eof())
      throw Problem{entry.path().string() + ": cannot be read: " + std::strerror(errno)};
    files[name] = std::move(text);
  }
  if (failure) throw Problem{folder.string() + ": " + failure.message()};
  if (!files.contains(kIndex)) throw Problem{folder.string() + ": holds no " + kIndex};
  return files;
}

// Replaces what stands between the first open and the close after it (both kept).
void ReplaceBetween(std::string& page, std::string_view open, std::string_view close,
                    std::string_view text) {
  const size_t start = page.find(open);
  const size_t end = start == std::string::npos ? start : page.find(close, start + open.size());
  if (end == std::string::npos)
    throw Problem{std::string(kIndex) + ": no " + std::string(open) + "..." + std::string(close)};
  page.replace(start + open.size(), end - start - open.size(), text);
}

const std::string& Template(const std::map<std::string, std::string>& files,
                            const std::string& name) {
  const auto found = files.find(name);
  if (found == files.end()) throw Problem{name + ": not among the templates"};
  return found->second;
}

// A template's file, to be put between <script> or <style> tags that it must not close.
const std::string& Inline(const std::map<std::string, std::string>& files, const std::string& name,
                          std::string_view tag) {
  const std::string& text = Template(files, name);
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.find("</" + std::string(tag)) != std::string::npos)
    throw Problem{name + ": holds </" + std::string(tag) + ", so it cannot be put inline"};
  return text;
}

std::string Element(std::string_view attributes, std::string_view text, std::string_view tag) {
  return "<" + std::string(tag) + std::string(attributes) + ">\n" + std::string(text) + "\n</" +
         std::string(tag) + ">";
}

// index.html with everything it loads inline; before its first script, the board file and
// the ads, which board.js and page.js look for as they start.
std::string SingleFilePage(std::string page, const std::map<std::string, std::string>& files,
                           const std::string& boardText) {
  const std::string style = "<link rel=\"stylesheet\" href=\"style.css\">";
  const size_t at = page.find(style);
  if (at == std::string::npos) throw Problem{std::string(kIndex) + ": no " + style};
  page.replace(at, style.size(), Element("", Inline(files, "style.css", "style"), "style"));
  std::string carried = Element(" type=\"text/plain\" id=\"board-file\" data-name=\"board.toml\"",
                                Base64(boardText), "script") +
                        "\n";
  for (const std::string ad : kAds) {
    carried += Element("", Inline(files, ad + ".js", "script"), "script") + "\n";
    carried += Element(" type=\"text/plain\" id=\"" + ad + ".wasm\"",
                       Base64(Template(files, ad + ".wasm")), "script") +
               "\n";
  }
  const std::string open = "<script src=\"", close = "\"></script>";
  for (size_t start = page.find(open); start != std::string::npos; start = page.find(open, start)) {
    const size_t end = page.find(close, start);
    if (end == std::string::npos) throw Problem{std::string(kIndex) + ": a <script> not closed"};
    const std::string name = page.substr(start + open.size(), end - start - open.size());
    carried += Element("", Inline(files, name, "script"), "script");
    page.replace(start, end + close.size() - start, carried);
    start += carried.size();
    carried.clear();
  }
  return page;
}

// The board must show as it is: one the ads would refuse would leave the built-in board.
void CheckBoard(const std::string& boardText) {
  std::string problem;
  if (!boardfile::LoadBoardText<tunnelad::LoadedTunnelBoard>(boardText, kBoardFile, problem) ||
      !boardfile::LoadBoardText<bannerad::LoadedBannerBoard>(boardText, kBoardFile, problem))
    throw Problem{problem};
}

void WriteAll(const fs::path& out, const std::map<std::string, std::string>& files) {
  std::error_code failure;
  fs::create_directories(out, failure);
  if (failure) throw Problem{out.string() + ": " + failure.message()};
  cli::OutputFiles outputs;
  const auto failed = [&outputs] {
    return Problem{outputs.Failure().argument + ": " + outputs.Failure().message};
  };
  for (const auto& [name, text] : files) {
    std::FILE* stream = outputs.Open(name, (out / name).string());
    if (stream == nullptr) throw failed();
    if (!cli::WriteBytes(stream, text)) {
      outputs.Fail(stream, errno);
      throw failed();
    }
  }
  if (!outputs.Commit()) throw failed();
}

}  // namespace

bool MakeWebPage(const std::string& boardText, const std::string& boardName,
                 const std::filesystem::path& templates, const std::filesystem::path& out,
                 const std::string& password, std::string& error) {
  try {
    if (!password.empty() && !bannerad::IsShowablePassword(password.c_str()))
      throw Problem{"the new-user password is not 7 capital letters A-Z"};
    CheckBoard(boardText);
    std::map<std::string, std::string> files = ReadTemplates(templates);
    std::string& index = files[kIndex];
    ReplaceBetween(index, "<title>", "</title>", HtmlText(boardName + " adverts"));
    ReplaceBetween(index, "<meta name=\"bannerad-password\" content=\"", "\"", password);
    files[kSingleFilePage] = SingleFilePage(index, files, boardText);
    files[kBoardFile] = boardText;
    WriteAll(out, files);
  } catch (const Problem& problem) {
    error = problem.what;
    return false;
  }
  return true;
}

}  // namespace board
