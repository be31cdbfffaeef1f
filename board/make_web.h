// The web page of a board: the page's templates filled with the board file's text, written into
// a folder of its own.
#pragma once

#include <filesystem>
#include <string>

namespace board {
bool MakeWebPage(const std::string& boardText, const std::string& boardName,
                 const std::filesystem::path& templates, const std::filesystem::path& out,
                 const std::string& password, std::string& error);
}
