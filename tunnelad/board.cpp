#include "tunnelad/board.h"

namespace tunnelad {

namespace {

constexpr BoardProblem kNoProblem{};
constexpr uint8_t kNoBreakSpace = 0xFF;  // blank on screen, as the space is

// Whether a message's characters past the ones drawn are all blanks, so that none is lost.
bool EndsInBlanks(const Text& message) {
  for (int16_t i = kDrawnMessageLength; i < message.length; ++i) {
    const uint8_t c = static_cast<uint8_t>(message.chars[i]);
    if (c != ' ' && c != kNoBreakSpace) return false;
  }
  return true;
}

// The fault of one text, if it has one.
BoardProblem CheckText(BoardField field, const Text& text, int16_t shortest, int16_t longest,
                       int16_t message = 0) {
  if (text.length < shortest) return {field, BoardRule::kTooShort, message, shortest};
  if (text.length > longest) return {field, BoardRule::kTooLong, message, longest};
  for (int16_t i = 0; i < text.length; ++i)
    if (static_cast<uint8_t>(text.chars[i]) < kFirstPrintable)
      return {field, BoardRule::kControlCharacter, message, kFirstPrintable};
  return kNoProblem;
}

// A text placed on its row from column: the column on the row, the text up to its last cell.
BoardProblem CheckPlaced(BoardField field, const Text& text, int16_t column) {
  if (column < 1 || column > kScreenColumns)
    return {field, BoardRule::kOffTheRow, 0, kScreenColumns};
  return CheckText(field, text, 0, static_cast<int16_t>(kScreenColumns + 1 - column));
}

}  // namespace

BoardProblem CheckTunnelBoard(const TunnelBoard& board) {
  BoardProblem problem = CheckPlaced(BoardField::kTitle, board.title, board.titleColumn);
  if (problem != kNoProblem) return problem;
  problem = CheckPlaced(BoardField::kNumber, board.number, board.numberColumn);
  if (problem != kNoProblem) return problem;

  if (board.messageCount < 1) return {BoardField::kMessages, BoardRule::kTooShort, 0, 1};
  if (board.messageCount > kMaxBoardMessages)
    return {BoardField::kMessages, BoardRule::kTooLong, 0, kMaxBoardMessages};
  for (int16_t i = 0; i < board.messageCount; ++i) {
    const Text& message = board.messages[i];
    int16_t number = static_cast<int16_t>(i + 1);
    problem = CheckText(BoardField::kMessages, message, 1, kMaxMessageLength, number);
    if (problem != kNoProblem) return problem;
    // A board file's list would end here.
    if (message.length == 1 && message.chars[0] == '-')
      return {BoardField::kMessages, BoardRule::kEndMark, number, 0};
    if (!EndsInBlanks(message))
      return {BoardField::kMessages, BoardRule::kPastTheLetters, number, kDrawnMessageLength};
  }

  return CheckText(BoardField::kScrollText, board.scrollText, 1, kMaxScrollTextLength);
}

}  // namespace tunnelad
