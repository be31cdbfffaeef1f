// RawTerminal on a pseudo-terminal: the modes found the first time are the ones put back, after
// any number of takes and whatever changed them in between; a descriptor that is no terminal
// is given up at once.
#include "tty/raw_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace {

class PseudoTerminal : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&controller_, &device_, nullptr, nullptr, nullptr), 0);
  }
  void TearDown() override {
    close(controller_);
    close(device_);
  }
  termios Modes() const {
    termios modes{};
    EXPECT_EQ(tcgetattr(device_, &modes), 0);
    return modes;
  }

  int controller_ = -1;
  int device_ = -1;
};

TEST_F(PseudoTerminal, TakesTheShapedModesAndPutsBackTheFirstOnesFound) {
  const termios found = Modes();
  ASSERT_NE(found.c_lflag & ICANON, 0u);
  tty::RawTerminal terminal(device_);
  ASSERT_TRUE(terminal.Take(tty::KeysAsTyped));
  EXPECT_TRUE(terminal.Taken());
  const termios taken = Modes();
  EXPECT_EQ(taken.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(taken.c_cc[VMIN], 1);
  EXPECT_EQ(taken.c_cc[VTIME], 0);
  EXPECT_EQ(taken.c_iflag, found.c_iflag);  // only what the shape changes

  // Given back (a suspend), changed by someone else, and taken again: the end still puts back
  // the modes of the start.
  terminal.Restore();
  termios other = Modes();
  other.c_lflag &= static_cast<tcflag_t>(~ECHO);
  ASSERT_EQ(tcsetattr(device_, TCSANOW, &other), 0);
  ASSERT_TRUE(terminal.Take(tty::KeysAsTyped));
  terminal.Restore();
  EXPECT_FALSE(terminal.Taken());
  EXPECT_EQ(Modes().c_lflag, found.c_lflag);

  // A second Restore has nothing to put back: the modes set since stay.
  ASSERT_EQ(tcsetattr(device_, TCSANOW, &other), 0);
  terminal.Restore();
  EXPECT_EQ(Modes().c_lflag, other.c_lflag);
}

TEST(RawTerminal, GivesUpADescriptorThatIsNoTerminal) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  for (const int fd : {-1, pipeFds[0]}) {
    tty::RawTerminal terminal(fd);
    EXPECT_FALSE(terminal.Take(tty::KeysAsTyped)) << fd;
    EXPECT_EQ(terminal.Fd(), -1) << fd;
    EXPECT_FALSE(terminal.Taken()) << fd;
    terminal.Restore();  // nothing to put back
  }
  close(pipeFds[0]);
  close(pipeFds[1]);
}

}  // namespace
