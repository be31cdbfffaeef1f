// The web page of one board, made from the built page's files without a compiler: the page
// reads its board file at run time, so making it is string work on the templates.
#pragma once

#include <filesystem>
#include <string>

namespace board {

// The name of the single-file page MakeWebPage writes beside the served one.
inline constexpr const char* kSingleFilePage = "bbs-ads.html";

// Writes into out (made when missing) the served page: every file of templates (the built
// page, as scripts/build web leaves it in its dist folder), with boardText as board.toml beside
// them and index.html's <title> naming boardName (UTF-8); and the single-file page
// kSingleFilePage, which carries its scripts, style, wasm and board inline and works opened
// from disk. password, when not empty, is the new-user password both pages show (7 capital
// letters A-Z). The files appear all or none; false with error saying what went wrong.
bool MakeWebPage(const std::string& boardText, const std::string& boardName,
                 const std::filesystem::path& templates, const std::filesystem::path& out,
                 const std::string& password, std::string& error);

}  // namespace board
