#include "tunnelad/board_file/tunnel_board_file.h"

#include <array>

#include "boardfile/board_section.h"
#include "tunnelad/content.h"

namespace tunnelad {

namespace {

constexpr std::array<std::string_view, 4> kKeys = {"title", "number", "messages", "scroll"};

std::string Limits(const char* what, int least, int most) {
  if (least == most) return std::string(what) + " " + std::to_string(least);
  return std::string(what) + " " + std::to_string(least) + " to " + std::to_string(most);
}

// What a rule of CheckTunnelBoard says, in the sysop's words.
std::string Complaint(const tunnelad::BoardProblem& problem, size_t length) {
  const std::string limit = std::to_string(problem.limit);
  switch (problem.rule) {
    case tunnelad::BoardRule::kTooShort:
      return "needs at least " + limit +
             (problem.field == tunnelad::BoardField::kMessages && problem.message == 0
                  ? " message"
                  : " character");
    case tunnelad::BoardRule::kTooLong:
      if (problem.field == tunnelad::BoardField::kMessages && problem.message == 0)
        return "holds more than " + limit + " messages";
      return "is " + std::to_string(length) + " characters long; at most " + limit + " fit" +
             (problem.field == tunnelad::BoardField::kTitle ||
                      problem.field == tunnelad::BoardField::kNumber
                  ? " from column 10"
                  : "");
    case tunnelad::BoardRule::kEndMark:
      return "is a lone \"-\", which ends the list on DOS; write \" - \" instead";
    case tunnelad::BoardRule::kControlCharacter:
      return "holds a control character";
    case tunnelad::BoardRule::kPastTheLetters:
      return "has more than blanks after its first " + limit + " characters";
    case tunnelad::BoardRule::kFine:
      break;
  }
  return "is fine";
}

}  // namespace

LoadedTunnelBoard::LoadedTunnelBoard(const boardfile::BoardFile& file) {
  const boardfile::BoardFile::Section section = file.Open("tunnelad", kKeys);
  const boardfile::FileText title = section.Text("title");
  const boardfile::FileText number = section.Text("number");
  const std::vector<boardfile::FileText> messages = section.TextList("messages");
  const boardfile::FileText scroll = section.JoinedText("scroll");

  // Lengths beyond what a Text counts are refused before one is made of them.
  const auto text = [](const std::string& chars) {
    return tunnelad::Text{chars.data(),
                          static_cast<int16_t>(std::min<size_t>(chars.size(), INT16_MAX))};
  };
  title_ = title.chars;
  number_ = number.chars;
  scroll_ = scroll.chars;
  for (const boardfile::FileText& message : messages) messages_.push_back(message.chars);
  for (const std::string& message : messages_) messageTexts_.push_back(text(message));
  board_.title = text(title_);
  board_.number = text(number_);
  board_.messages = messageTexts_.data();
  board_.messageCount = static_cast<int16_t>(std::min<size_t>(messages_.size(), INT16_MAX));
  board_.scrollText = text(scroll_);

  const tunnelad::BoardProblem problem = tunnelad::CheckTunnelBoard(board_);
  if (problem == tunnelad::BoardProblem{}) return;
  switch (problem.field) {
    case tunnelad::BoardField::kTitle:
      file.Fail(title.place, "tunnelad.title " + Complaint(problem, title.chars.size()));
    case tunnelad::BoardField::kNumber:
      file.Fail(number.place, "tunnelad.number " + Complaint(problem, number.chars.size()));
    case tunnelad::BoardField::kMessages:
      if (problem.message == 0)
        file.Fail(section.PlaceOf("messages"),
                  "tunnelad.messages " + Complaint(problem, messages.size()) + " (" +
                      Limits("from", 1, tunnelad::kMaxBoardMessages) + ")");
      {
        const boardfile::FileText& message = messages[static_cast<size_t>(problem.message - 1)];
        const std::string name = "tunnelad.messages[" + std::to_string(problem.message) + "]";
        if (problem.rule == tunnelad::BoardRule::kPastTheLetters) {
          const size_t cut =
              message.chars.find_first_not_of(" \xFF", tunnelad::kDrawnMessageLength);
          file.Fail(file.PlaceOfCharacter(message.place, cut),
                    name + ": only the first " + std::to_string(problem.limit) +
                        " characters are drawn, and character " + std::to_string(cut + 1) +
                        " is not a blank");
        }
        file.Fail(message.place, name + " " + Complaint(problem, message.chars.size()));
      }
    case tunnelad::BoardField::kScrollText:
      file.Fail(scroll.place,
                "tunnelad.scroll, joined, " + Complaint(problem, scroll.chars.size()));
    case tunnelad::BoardField::kNone:
      break;
  }
}

std::unique_ptr<const LoadedTunnelBoard> LoadTunnelBoard(const std::string& path) {
  return std::make_unique<const LoadedTunnelBoard>(boardfile::BoardFile::Read(path));
}

ChosenTunnelBoard TunnelBoardFor(const std::string& path) {
  if (path.empty()) return {&kBuiltInBoard};
  static std::unique_ptr<const LoadedTunnelBoard> loaded;
  try {
    loaded = LoadTunnelBoard(path);
  } catch (const boardfile::BoardFileError& error) {
    boardfile::ReportBoardFileError(error);
    return {nullptr};
  }
  return {&loaded->Board()};
}

}  // namespace tunnelad
