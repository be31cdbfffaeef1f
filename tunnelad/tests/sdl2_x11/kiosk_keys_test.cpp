// The kiosk's keys: locked, Esc and closing the window never end the ad, the operator's key
// and RequestEnd (a signal, a window gone) do; and the board file's kiosk_key that names it.
#include <gtest/gtest.h>

#include <string>

#include "boardfile/tests/fault_line.h"
#include "tunnelad/board_file/tunnel_board_file.h"
#include "tunnelad/hosts/sdl2_x11/window_keys.h"

namespace {

using tunnelad::CharKey;
using tunnelad::KeyString;
using tunnelad::TypedKeys;

const KeyString kEsc = CharKey(27);

TEST(KioskKeys, OnlyTheOperatorEndsALockedKiosk) {
  const struct {
    const char* what;
    bool locked;
    KeyString endKey;
    void (*act)(TypedKeys&);
    bool ends;
  } cases[] = {
      {"Esc", false, {}, [](TypedKeys& k) { k.Type(kEsc, false); }, true},
      {"closing", false, {}, [](TypedKeys& k) { k.RequestClose(); }, true},
      {"a kiosk's Esc", true, {}, [](TypedKeys& k) { k.Type(kEsc, false); }, false},
      {"a kiosk's closing", true, {}, [](TypedKeys& k) { k.RequestClose(); }, false},
      {"a kiosk's signal", true, {}, [](TypedKeys& k) { k.RequestEnd(); }, true},
      {"a kiosk's own key", true, CharKey('Q'), [](TypedKeys& k) { k.Type(CharKey('Q'), false); },
       true},
      {"another key", true, CharKey('Q'), [](TypedKeys& k) { k.Type(CharKey('q'), false); }, false},
      // The kiosk's key means nothing to a window that is no kiosk.
      {"the key unlocked", false, {}, [](TypedKeys& k) { k.Type(CharKey('Q'), false); }, false},
  };
  for (const auto& c : cases) {
    TypedKeys keys;
    if (c.locked) keys.Lock(c.endKey);
    c.act(keys);
    const KeyString first = keys.Take();
    EXPECT_EQ(first == kEsc, c.ends) << c.what;
    // A kiosk's Esc never reaches the ad, which would end on it.
    while (keys.Waiting() > 0) EXPECT_FALSE(keys.Take() == kEsc) << c.what;
  }
}

TEST(KioskKeys, TheBoardFileNamesTheKey) {
  const std::string section =
      "[tunnelad]\ntitle = \"T\"\nnumber = \"N\"\nmessages = [\"M\"]\nscroll = \"S\"\n";
  EXPECT_EQ(tunnelad::LoadedTunnelBoard(boardfile::BoardFile::Parse(section, "f.toml")).KioskKey(),
            0);
  EXPECT_EQ(tunnelad::LoadedTunnelBoard(
                boardfile::BoardFile::Parse(section + "kiosk_key = \"~\"\n", "f.toml"))
                .KioskKey(),
            '~');
  for (const char* bad : {"\"\"", "\"QQ\"", "\" \"", "\"\\u00e9\""})
    EXPECT_EQ(FaultLine<tunnelad::LoadedTunnelBoard>(section + "kiosk_key = " + bad + "\n"),
              "f.toml:6:13: tunnelad.kiosk_key takes one character of ASCII you can see: a "
              "letter, a digit or a sign")
        << bad;
}

}  // namespace
