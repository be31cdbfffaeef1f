/*
 * Takes a board file's own zip texts and puts them in place of the installed templates. The texts
 * stay unfilled in ZipTexts; name and number are filled in here only to measure them, and a text
 * that does not fit is reported at its place in the file.
 */
#include "programs/board/zip_texts.h"

#include <vector>

#include "boardfile/shared_board.h"

namespace board {

namespace {

std::string Joined(const std::vector<boardfile::FileText>& lines) {
  std::string text;
  for (const boardfile::FileText& line : lines) text += line.chars + "\n";
  return text;
}

}  // namespace

ZipTexts ReadZipTexts(const boardfile::BoardFile& file, const bannerad::BannerBoard& banner) {
  ZipTexts texts;
  const std::optional<boardfile::SharedBoard> shared = boardfile::ReadSharedBoard(file);
  // With neither text set, UseZipTexts keeps both templates.
  if (!shared) return texts;
  const std::string name(banner.name.text, banner.name.length);
  const std::string number = DialNumber(banner);
  if (shared->fileId) {
    texts.diz = Joined(*shared->fileId);
    // An empty list has no front line to point at, so its fault is placed at the shared table
    // instead.
    if (shared->fileId->empty() || !FitsFileArea(FillText(*texts.diz, name, number)))
      file.Fail(shared->fileId->empty() ? shared->place : shared->fileId->front().place,
                "board.file_id, with the name and number filled in, takes 1 to " +
                    std::to_string(kDizLines) + " lines of at most " + std::to_string(kDizColumns) +
                    " characters, as file areas show FILE_ID.DIZ");
  }
  if (shared->readme) {
    texts.readme = Joined(*shared->readme);
    for (size_t i = 0; i < shared->readme->size(); ++i) {
      const boardfile::FileText& line = (*shared->readme)[i];
      const std::string filled = FillText(line.chars, name, number);
      // For example, a line of 80 characters fills to 82 bytes, passes 81 and is reported as 80.
      if (filled.size() > kReadmeColumns + 2)  // its CR LF
        file.Fail(line.place, "board.readme[" + std::to_string(i + 1) + "], filled in, is " +
                                  std::to_string(filled.size() - 2) + " characters long; at most " +
                                  std::to_string(kReadmeColumns) + " fit a DOS screen's line");
    }
  }
  return texts;
}

void UseZipTexts(const ZipTexts& texts, DosTemplates& templates) {
  if (texts.diz) templates.diz = *texts.diz;
  if (texts.readme) templates.readme = *texts.readme;
}

}  // namespace board
