// The fixture of the tests that run bannerad-capture as other tools call it: a folder of the
// test's own, the tool's exit status and what it said on standard error.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace bannerad {

class CaptureTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The developer's own setting must not leak into the runs.
    unsetenv("BANNERAD_PASSWORD");
    dir_ = std::filesystem::temp_directory_path() /
           ("bannerad-capture-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    unsetenv("BANNERAD_PASSWORD");
  }

  // Runs the tool; returns its exit status and keeps what it said on stderr.
  int Run(const std::string& arguments) {
    const std::string command =
        std::string(BANNERAD_CAPTURE) + " " + arguments + " 2>" + (dir_ / "stderr").string();
    const int status = std::system(command.c_str());
    errors_ = Read(dir_ / "stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  // Runs the tool with BANNERAD_PASSWORD set to environment (unset when null).
  int RunWith(const char* environment, const std::string& arguments) {
    if (environment == nullptr)
      unsetenv("BANNERAD_PASSWORD");
    else
      setenv("BANNERAD_PASSWORD", environment, 1);
    return Run(arguments);
  }
  // Everything in the folder but the captured stderr.
  int FilesLeft() const {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      n += entry.path().filename() != "stderr";
    return n;
  }

  std::filesystem::path dir_;
  std::string errors_;
};

}  // namespace bannerad
