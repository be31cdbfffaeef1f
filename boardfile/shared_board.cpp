#include "boardfile/shared_board.h"

namespace boardfile {

std::optional<SharedBoard> ReadSharedBoard(const BoardFile& file) {
  if (!file.Has("board")) return std::nullopt;
  const BoardFile::Section section = file.Open("board", kSharedBoardKeys);
  SharedBoard shared;
  shared.place = section.PlaceOf("");
  const auto take = [&section](std::string_view key, std::optional<FileText>& into) {
    if (section.Has(key)) into = section.Text(key);
  };
  take("name", shared.name);
  take("number", shared.number);
  take("sysop", shared.sysop);
  if (section.Has("file_id")) shared.fileId = section.TextList("file_id");
  if (section.Has("readme")) shared.readme = section.TextList("readme");
  return shared;
}

AdSections::AdSections(const BoardFile& file, std::string_view name,
                       std::span<const std::string_view> keys)
    : shared(ReadSharedBoard(file)) {
  if (!shared || file.Has(name)) own.emplace(file.Open(name, keys));
}

}  // namespace boardfile
