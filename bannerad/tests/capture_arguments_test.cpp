// The capture tool's arguments: the password from the environment or the argument, the help,
// and every bad argument named on one line with status 2 and no file left.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bannerad/tests/capture_fixture.h"

using namespace bannerad;

namespace {

struct PasswordCase {
  const char* environment;  // BANNERAD_PASSWORD, unset when null
  std::string arguments;
  const char* shown;  // columns 44-50 of row 15
};

TEST_F(CaptureTool, PasswordComesFromTheEnvironmentAndPasswordArgumentWins) {
  const PasswordCase cases[] = {
      {nullptr, "", "*******"},
      {"ZEPHYRS", "", "ZEPHYRS"},
      {"ZEPHYRS", "--password QUARTZY", "QUARTZY"},
      {nullptr, "--password=QUARTZY", "QUARTZY"},
      // The environment is not looked at when the argument is given.
      {"not valid", "--password QUARTZY", "QUARTZY"},
  };
  for (const PasswordCase& c : cases) {
    const std::string what = std::string(c.environment ? c.environment : "unset") + ", " +
                             (c.arguments.empty() ? "no argument" : c.arguments);
    ASSERT_EQ(RunWith(c.environment, "--frames 0 --cells " + Path("cells") + " " + c.arguments), 0)
        << what << ": " << errors_;
    const std::string cells = Read(Path("cells"));
    std::string row15;
    for (int column = 26; column <= 51; ++column)
      row15 += cells[static_cast<size_t>(((15 - 1) * 80 + column - 1) * 2)];
    EXPECT_EQ(row15, std::string("New User Password ") + c.shown + " ") << what;
    EXPECT_EQ(cells[((15 - 1) * 80 + 44 - 1) * 2 + 1], '\x09') << what;  // light blue
  }
}

TEST_F(CaptureTool, HelpNamesThePasswordArgumentAndVariable) {
  for (const char* help : {"--help", "-h"}) {
    ASSERT_EQ(Run(std::string(help) + " >" + Path("help")), 0) << help << ": " << errors_;
    const std::string text = Read(Path("help"));
    EXPECT_NE(text.find("--password WORD"), std::string::npos) << text;
    EXPECT_NE(text.find("BANNERAD_PASSWORD"), std::string::npos) << text;
    EXPECT_TRUE(errors_.empty()) << errors_;
  }
}

struct BadArgument {
  std::string arguments;
  const char* named;
  const char* environment = nullptr;  // BANNERAD_PASSWORD, unset when null
  const char* secret = nullptr;       // a password that must not be repeated on stderr
};

TEST_F(CaptureTool, BadArgumentsNameTheArgumentExit2AndLeaveNoFile) {
  const std::string cells = " --cells " + Path("cells");
  const BadArgument cases[] = {
      {"--frames abc" + cells, "--frames"},
      {"--frames -1" + cells, "--frames"},
      {"--frames 1000001" + cells, "--frames"},
      {"--break-after 0" + cells, "--break-after"},
      {"--size 80" + cells, "--size"},
      {"--size 0x25" + cells, "--size"},
      {"--size 80x256" + cells, "--size"},
      {"--size 80x25x3" + cells, "--size"},
      {"--start-attr 100" + cells, "--start-attr"},
      {"--start-attr zz" + cells, "--start-attr"},
      {"--bogus" + cells, "--bogus"},
      {cells + " --frames", "--frames"},
      {"--password zephyrs" + cells, "--password", nullptr, "zephyrs"},
      {"--password ZEPHYR" + cells, "--password", nullptr, "ZEPHYR"},
      {"--password ZEPHYRSS" + cells, "--password", nullptr, "ZEPHYRSS"},
      {"--password 'ZEPH\x1b[2J'" + cells, "--password", nullptr, "ZEPH\x1b"},
      {"--password ''" + cells, "--password"},
      {cells + " --password", "--password"},
      {cells, "BANNERAD_PASSWORD", "Zephyrs", "Zephyrs"},
      {cells, "BANNERAD_PASSWORD", "ZEPHYR5", "ZEPHYR5"},
      {cells, "BANNERAD_PASSWORD", ""},
      {"--scale 0x1 --png " + Path("png"), "--scale"},
      {"--scale 11x1 --gif " + Path("gif"), "--scale"},
      {"--scale 2 --png " + Path("png"), "--scale"},
      // 2295 x 4080 pixels at 10 x 10: too big a picture to make.
      {"--size 255x255 --scale 10x10 --gif " + Path("gif"), "--scale"},
      {"--bps 0" + cells, "--bps"},
      {"--bps 1000001" + cells, "--bps"},
      {"--bps 24OO" + cells, "--bps"},
      {"--png " + Path("same") + " --gif " + Path("same"), "--gif"},
      // The art could be written, the recording not: neither may be left.
      {"--ans " + Path("x.ans") + " --cast " + Path("no/such.cast"), "--cast"},
  };
  for (const BadArgument& c : cases) {
    EXPECT_EQ(RunWith(c.environment, c.arguments), 2) << c.arguments;
    EXPECT_EQ(errors_.find("bannerad-capture: " + std::string(c.named) + ": "), 0u)
        << c.arguments << ": " << errors_;
    EXPECT_EQ(std::count(errors_.begin(), errors_.end(), '\n'), 1) << errors_;
    EXPECT_EQ(FilesLeft(), 0) << c.arguments;
    if (c.secret != nullptr) {
      EXPECT_EQ(errors_.find(c.secret), std::string::npos) << errors_;
    }
  }
}

}  // namespace
