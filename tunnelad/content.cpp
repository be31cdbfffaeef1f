#include "tunnelad/content.h"

namespace tunnelad {

namespace {

// Makes a Text from a string literal, whose length the compiler knows (embedded NULs aside).
template <int16_t N>
constexpr Text T(const char (&s)[N]) {
  return Text{s, static_cast<int16_t>(N - 1)};
}

template <typename Item, int16_t N>
constexpr int16_t CountOf(const Item (&)[N]) {
  return N;
}

constexpr Text kMessages[] = {
    T("  ELM-FoRGE "),      T("  612-3567  "),        T("   SYSOP   "),    T("   SaltMarsh  "),
    T("  Co-SySop  "),      T("   NightHeron      "), T("  6l2  "),        T("  2o3   "),
    T("  ELM-FoRGE "),      T("  o-1O WAREZ    "),    T("    HPAVC     "), T("  MEMBER BRD  "),
    T("  NCX COURIER    "),
};

}  // namespace

constexpr Text kScrollPieces[] = {
    T(" CALL ElM-FoRGE BbS... (6l2) 612-ELMS "),
    T("    SySoP: SaltMarsh Wanderer   "),
    T("Co-SySop: NightHeron     "),
    T("File-Op: Quillfang \xFA Mothwing    "),
    T("o-1O DAY WAREZ       "),
    T("H/P/A/C/V       "),
    T("CODERS:    Zed8, Pixlor...     "),
    T("nup/: ********    NO NUV       "),
    T("Member Board of .:Nightfall Couriers eXpress:.        "),
};
constexpr int16_t kScrollPieceCount = CountOf(kScrollPieces);

namespace {

constexpr int16_t JoinedLength() {
  int16_t length = 0;
  for (const Text& piece : kScrollPieces) length = static_cast<int16_t>(length + piece.length);
  return length;
}

struct JoinedPieces {
  char chars[JoinedLength()];
};

constexpr JoinedPieces JoinPieces() {
  JoinedPieces joined{};
  int16_t at = 0;
  for (const Text& piece : kScrollPieces)
    for (int16_t i = 0; i < piece.length; ++i) joined.chars[at++] = piece.chars[i];
  return joined;
}

constexpr JoinedPieces kScrollText = JoinPieces();

}  // namespace

constexpr TunnelBoard kBuiltInBoard = {
    // The board's name with a space after each letter, then "B B S".
    T("E l m - F o r g e   B B S"),
    // 612-3567 with its last four digits as keypad letters, spaced out.
    T("  6 1 2 - E L M S "),
    kMessages,
    CountOf(kMessages),
    Text{kScrollText.chars, JoinedLength()},
};

}  // namespace tunnelad
