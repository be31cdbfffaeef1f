#include "tunnelad/board_file/tunnel_board_file.h"

#include <array>
#include <optional>

#include "boardfile/board_section.h"
#include "boardfile/shared_board.h"
#include "tunnelad/content.h"

namespace tunnelad {

namespace {

constexpr std::array<std::string_view, 5> kKeys = {"title", "number", "messages", "scroll",
                                                   "kiosk_key"};
// The kiosk's key: one a keyboard types the same on every layout's first level or with Shift,
// printable ASCII without the space.
constexpr char kFirstKioskKey = '!';
constexpr char kLastKioskKey = '~';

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
                  ? " from column " + std::to_string(tunnelad::kScreenColumns + 1 - problem.limit)
                  : "");
    case tunnelad::BoardRule::kEndMark:
      return "is a lone \"-\", which ends the list on DOS; write \" - \" instead";
    case tunnelad::BoardRule::kOffTheRow:
      return "starts outside the row's columns, 1 to " + limit;
    case tunnelad::BoardRule::kControlCharacter:
      return "holds a control character";
    case tunnelad::BoardRule::kPastTheLetters:
      return "has more than blanks after its first " + limit + " characters";
    case tunnelad::BoardRule::kFine:
      break;
  }
  return "is fine";
}

// A text with a blank after each of its characters but the last, as the built-in title is
// written: "Elm-Forge BBS" is "E l m - F o r g e   B B S", a blank between words three.
std::string SpacedOut(const std::string& chars) {
  std::string out;
  for (const char c : chars) {
    if (!out.empty()) out += ' ';
    out += c;
  }
  return out;
}

// The longest text that spaced out still fits a row.
constexpr size_t kLongestSpacedOut = (tunnelad::kScreenColumns + 1) / 2;

boardfile::FileText TitleOfName(const boardfile::BoardFile& file, const boardfile::FileText& name) {
  if (name.chars.size() > kLongestSpacedOut)
    file.Fail(name.place, "board.name is " + std::to_string(name.chars.size()) +
                              " characters long; spaced out as the tunnel's title it takes " +
                              std::to_string(2 * name.chars.size() - 1) + " of row 10's " +
                              std::to_string(tunnelad::kScreenColumns) +
                              " columns: the longest name that fits is " +
                              std::to_string(kLongestSpacedOut) +
                              " characters (or give tunnelad.title a title of its own)");
  return {SpacedOut(name.chars), name.place};
}

// The number spaced out as the title is, or as written when that does not fit the row.
boardfile::FileText NumberOfBoard(const boardfile::BoardFile& file,
                                  const boardfile::FileText& number) {
  if (number.chars.size() <= kLongestSpacedOut) return {SpacedOut(number.chars), number.place};
  if (number.chars.size() > static_cast<size_t>(tunnelad::kScreenColumns))
    file.Fail(number.place, "board.number is " + std::to_string(number.chars.size()) +
                                " characters long; at most " +
                                std::to_string(tunnelad::kScreenColumns) +
                                " fit on the tunnel's row 16 (or give tunnelad.number)");
  return number;
}

// Words of a text packed into lines of at most the letters drawn, each centred among them; a
// word longer than that is cut.
void AddPacked(const boardfile::FileText& text, std::vector<boardfile::FileText>& out) {
  constexpr size_t kWidth = static_cast<size_t>(tunnelad::kDrawnMessageLength);
  std::vector<std::string> lines;
  std::string line;
  const auto flush = [&] {
    if (line.empty()) return;
    lines.push_back(std::string((kWidth - line.size()) / 2, ' ') + line);
    line.clear();
  };
  size_t at = 0;
  while (at < text.chars.size()) {
    const size_t start = text.chars.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    size_t end = text.chars.find(' ', start);
    if (end == std::string::npos) end = text.chars.size();
    std::string word = text.chars.substr(start, end - start);
    at = end;
    if (word.size() > kWidth) {
      // Cut into pieces of even length: "Gloamwardhollow" is "Gloamwar", "dhollow".
      const size_t pieces = (word.size() + kWidth - 1) / kWidth;
      const size_t piece = (word.size() + pieces - 1) / pieces;
      while (word.size() > piece) {
        flush();
        line = word.substr(0, piece);
        flush();
        word.erase(0, piece);
      }
    }
    if (!line.empty() && line.size() + 1 + word.size() > kWidth) flush();
    line += (line.empty() ? "" : " ") + word;
  }
  flush();
  for (const std::string& packed : lines) out.push_back({packed, text.place});
}

// The dot letters' messages of a board known by its [board] table: its name, then its number.
std::vector<boardfile::FileText> MessagesOfBoard(const boardfile::SharedBoard& shared) {
  std::vector<boardfile::FileText> messages;
  AddPacked(*shared.name, messages);
  if (shared.number) AddPacked(*shared.number, messages);
  return messages;
}

// The credit line of a board known by its [board] table: a call to it, and its sysop.
boardfile::FileText ScrollOfBoard(const boardfile::SharedBoard& shared) {
  std::string line = " CALL " + shared.name->chars;
  if (shared.number) line += "... " + shared.number->chars;
  line += "    ";
  if (shared.sysop) line += "SysOp: " + shared.sysop->chars + "    ";
  return {line, shared.name->place};
}

}  // namespace

LoadedTunnelBoard::LoadedTunnelBoard(const boardfile::BoardFile& file) {
  const boardfile::AdSections sections(file, "tunnelad", kKeys);
  const std::optional<boardfile::SharedBoard>& shared = sections.shared;
  const std::optional<boardfile::BoardFile::Section>& own = sections.own;
  const auto set = [&sections](std::string_view key) { return sections.Sets(key); };
  const auto builtIn = [&sections](const tunnelad::Text& text) {
    return sections.Filled(std::string(text.chars, static_cast<size_t>(text.length)));
  };

  boardfile::FileText title, number;
  if (set("title")) {
    title = own->Text("title");
  } else if (shared->name) {
    title = TitleOfName(file, *shared->name);
    board_.titleColumn = tunnelad::CentredColumn(static_cast<int16_t>(title.chars.size()));
  } else {
    title = builtIn(kBuiltInBoard.title);
  }
  if (set("number")) {
    number = own->Text("number");
  } else if (shared->number) {
    number = NumberOfBoard(file, *shared->number);
    board_.numberColumn = tunnelad::CentredColumn(static_cast<int16_t>(number.chars.size()));
  } else {
    number = builtIn(kBuiltInBoard.number);
  }
  std::vector<boardfile::FileText> messages;
  if (set("messages")) {
    messages = own->TextList("messages");
  } else if (shared->name) {
    messages = MessagesOfBoard(*shared);
  } else {
    for (int16_t i = 0; i < kBuiltInBoard.messageCount; ++i)
      messages.push_back(builtIn(kBuiltInBoard.messages[i]));
  }
  boardfile::FileText scroll;
  if (set("scroll")) {
    scroll = own->JoinedText("scroll");
  } else if (shared->name) {
    scroll = ScrollOfBoard(*shared);
  } else {
    scroll = builtIn(kBuiltInBoard.scrollText);
  }

  if (own && own->Has("kiosk_key")) {
    const boardfile::FileText key = own->Text("kiosk_key");
    if (key.chars.size() != 1 || key.chars[0] < kFirstKioskKey || key.chars[0] > kLastKioskKey)
      file.Fail(key.place,
                "tunnelad.kiosk_key takes one character of ASCII you can see: a letter, a digit "
                "or a sign");
    kioskKey_ = key.chars[0];
  }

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
        file.Fail(own ? own->PlaceOf("messages") : sections.Filled({}).place,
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
  return {&loaded->Board(), loaded->KioskKey()};
}

}  // namespace tunnelad
