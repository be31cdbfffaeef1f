// The outputs of a run, all or nothing: what is left in the folder after a run that succeeds,
// one whose second output cannot be made, one whose writer fails, one whose rename fails and
// one ended by a signal; symbolic links and FIFOs as targets.
#include "cli/output_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace cli {
namespace {

namespace fs = std::filesystem;

class OutputFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "capturekit-outputs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string In(const std::string& name) const { return (dir_ / name).string(); }

  // Every name in the folder, hidden ones included.
  std::set<std::string> Listing() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.insert(entry.path().filename().string());
    return names;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void WriteOld(const std::string& path) const { std::ofstream(path) << "older file"; }

  fs::path dir_;
};

TEST_F(OutputFilesTest, CommittedOutputsTakeTheirNamesWithTheUsualPermissions) {
  const mode_t mask = umask(022);
  WriteOld(In("a.raw"));
  {
    OutputFiles outputs;
    std::FILE* a = outputs.Open("--a", In("a.raw"));
    std::FILE* b = outputs.Open("--b", In("b.png"));
    ASSERT_TRUE(a && b) << outputs.Failure().message;
    ASSERT_TRUE(WriteBytes(a, "new a"));
    ASSERT_TRUE(WriteBytes(b, std::string("b\0b", 3)));
    // Nothing takes a target's name before the commit.
    EXPECT_EQ(Read(In("a.raw")), "older file");
    EXPECT_FALSE(fs::exists(In("b.png")));
    ASSERT_TRUE(outputs.Commit()) << outputs.Failure().message;
  }
  umask(mask);
  EXPECT_EQ(Listing(), (std::set<std::string>{"a.raw", "b.png"}));
  EXPECT_EQ(Read(In("a.raw")), "new a");
  EXPECT_EQ(Read(In("b.png")), std::string("b\0b", 3));
  struct stat info;
  ASSERT_EQ(stat(In("b.png").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// Two outputs on one file, however it is spelled, would leave only the last writer's bytes:
// the second is refused, naming both options, and nothing is left behind.
TEST_F(OutputFilesTest, TwoOutputsOnOneFileAreRefused) {
  fs::create_directory(dir_ / "sub");
  fs::create_symlink(In("old.raw"), In("link.raw"));
  WriteOld(In("old.raw"));
  const struct {
    std::string first, second;
  } cases[] = {
      {In("new.raw"), In("new.raw")},         // not there yet, spelled alike
      {In("new.raw"), In("sub/../new.raw")},  // not there yet, spelled apart
      {In("old.raw"), In("link.raw")},        // there, and a link to it
      {"-", "-"},                             // standard output twice
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first + " " + c.second);
    {
      OutputFiles outputs;
      ASSERT_NE(outputs.Open("--a", c.first), nullptr) << outputs.Failure().message;
      EXPECT_EQ(outputs.Open("--b", c.second), nullptr);
      EXPECT_EQ(outputs.Failure().argument, "--b");
      EXPECT_EQ(outputs.Failure().message, "'" + c.second + "' is the file of --a already");
      EXPECT_FALSE(outputs.Commit());
    }
    EXPECT_EQ(Listing(), (std::set<std::string>{"link.raw", "old.raw", "sub"}));
    EXPECT_EQ(Read(In("old.raw")), "older file");
  }
}

TEST_F(OutputFilesTest, AnOutputThatCannotBeMadeLeavesNeitherFile) {
  fs::create_directory(dir_ / "adir");
  struct Case {
    std::string path;
    int reason;
  } cases[] = {{In("missing/b.gif"), ENOENT}, {In("adir"), EISDIR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WriteOld(In("a.raw"));
    {
      OutputFiles outputs;
      std::FILE* a = outputs.Open("--a", In("a.raw"));
      ASSERT_NE(a, nullptr);
      ASSERT_TRUE(WriteBytes(a, "new a"));
      EXPECT_EQ(outputs.Open("--b", c.path), nullptr);
      EXPECT_EQ(outputs.Failure().argument, "--b");
      EXPECT_EQ(outputs.Failure().message,
                "cannot write '" + c.path + "': " + std::strerror(c.reason));
      EXPECT_FALSE(outputs.Commit());
    }
    EXPECT_EQ(Listing(), (std::set<std::string>{"a.raw", "adir"}));
    EXPECT_EQ(Read(In("a.raw")), "older file");
  }
}

TEST_F(OutputFilesTest, AFailedWriterLeavesNoFileAndTheOlderOneAsItWas) {
  WriteOld(In("a.raw"));
  {
    OutputFiles outputs;
    std::FILE* a = outputs.Open("--a", In("a.raw"));
    std::FILE* b = outputs.Open("--b", In("b.png"));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(WriteBytes(a, "new a"));
    const ArgumentProblem& failure = outputs.Fail(b, ENOSPC);
    EXPECT_EQ(failure.argument, "--b");
    EXPECT_EQ(failure.message, "cannot write '" + In("b.png") + "': " + std::strerror(ENOSPC));
    // A writer that failed on its own, without a system error, still gets a reason.
    EXPECT_NE(outputs.Fail(a, 0).message.find(std::strerror(EIO)), std::string::npos);
    EXPECT_FALSE(outputs.Commit());
  }
  EXPECT_EQ(Listing(), std::set<std::string>{"a.raw"});
  EXPECT_EQ(Read(In("a.raw")), "older file");
}

TEST_F(OutputFilesTest, ARenameThatFailsTakesBackTheOnesBeforeIt) {
  // The first target has an older file, which its rename replaces before the second fails.
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "older a.raw" : "no a.raw");
    fs::remove_all(dir_ / "b.png");
    if (older) WriteOld(In("a.raw"));
    OutputFiles outputs;
    std::FILE* a = outputs.Open("--a", In("a.raw"));
    std::FILE* b = outputs.Open("--b", In("b.png"));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(WriteBytes(a, "new a"));
    // The second target becomes a folder that is not empty while the run writes.
    fs::create_directories(dir_ / "b.png" / "inside");
    EXPECT_FALSE(outputs.Commit());
    EXPECT_EQ(outputs.Failure().argument, "--b");
    EXPECT_NE(outputs.Failure().message.find("cannot write '" + In("b.png") + "': "),
              std::string::npos);
    if (older) {
      EXPECT_EQ(Listing(), (std::set<std::string>{"a.raw", "b.png"}));
      EXPECT_EQ(Read(In("a.raw")), "older file");
    } else {
      EXPECT_EQ(Listing(), std::set<std::string>{"b.png"});
    }
  }
}

TEST_F(OutputFilesTest, ASymbolicLinkStaysAndItsTargetIsReplacedInItsOwnFolder) {
  fs::create_directory(dir_ / "real");
  WriteOld(In("real/old.raw"));
  fs::create_symlink("real/old.raw", dir_ / "to-old.raw");      // relative, to a file
  fs::create_symlink(In("real/new.raw"), dir_ / "to-new.raw");  // absolute, to no file yet
  fs::create_symlink("to-old.raw", dir_ / "to-link.raw");       // a link to a link
  fs::create_symlink("loop.raw", dir_ / "loop.raw");
  {
    OutputFiles outputs;
    std::FILE* a = outputs.Open("--a", In("to-link.raw"));
    std::FILE* b = outputs.Open("--b", In("to-new.raw"));
    ASSERT_TRUE(a && b) << outputs.Failure().message;
    // While the run writes, the temporaries lie beside the targets, not the links.
    EXPECT_EQ(Listing().size(), 5u);
    ASSERT_TRUE(WriteBytes(a, "via two links"));
    ASSERT_TRUE(WriteBytes(b, "via one link"));
    ASSERT_TRUE(outputs.Commit()) << outputs.Failure().message;
    EXPECT_EQ(outputs.Open("--c", In("loop.raw")), nullptr);
    EXPECT_EQ(outputs.Failure().message,
              "cannot write '" + In("loop.raw") + "': " + std::strerror(ELOOP));
  }
  for (const char* link : {"to-old.raw", "to-new.raw", "to-link.raw"})
    EXPECT_TRUE(fs::is_symlink(dir_ / link)) << link;
  EXPECT_EQ(Read(In("real/old.raw")), "via two links");
  EXPECT_EQ(Read(In("real/new.raw")), "via one link");
  std::set<std::string> real;
  for (const auto& entry : fs::directory_iterator(dir_ / "real"))
    real.insert(entry.path().filename().string());
  EXPECT_EQ(real, (std::set<std::string>{"old.raw", "new.raw"}));
}

TEST_F(OutputFilesTest, AFifoIsWrittenIntoAndStaysAFifo) {
  const std::string fifo = In("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Held open for reading and writing, the FIFO has a reader, so opening it does not wait.
  const int reader = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    OutputFiles outputs;
    std::FILE* out = outputs.Open("--a", fifo);
    ASSERT_NE(out, nullptr) << outputs.Failure().message;
    ASSERT_TRUE(WriteBytes(out, "through the pipe"));
    ASSERT_TRUE(outputs.Commit()) << outputs.Failure().message;
  }
  char bytes[64] = {};
  EXPECT_EQ(read(reader, bytes, sizeof bytes), 16);
  EXPECT_STREQ(bytes, "through the pipe");
  close(reader);
  struct stat info;
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(Listing(), std::set<std::string>{"pipe"});
}

// Each signal that ends a program, sent while a run writes, leaves no temporary and ends the
// program by that same signal; so does a write past the file size limit.
TEST_F(OutputFilesTest, AnEndingSignalRemovesTheTemporariesAndEndsByItself) {
  constexpr int kBigBytes = 1 << 16;
  constexpr rlim_t kSizeLimitBytes = 4096;
  const int kNone = 0;
  struct Case {
    int signal;
    int raised;  // the signal raised by the test itself; kNone: the file size limit's
  } cases[] = {{SIGHUP, SIGHUP},   {SIGINT, SIGINT},   {SIGQUIT, SIGQUIT},  {SIGTERM, SIGTERM},
               {SIGPIPE, SIGPIPE}, {SIGUSR1, SIGUSR1}, {SIGUSR2, SIGUSR2},  {SIGALRM, SIGALRM},
               {SIGXFSZ, SIGXFSZ}, {SIGXFSZ, kNone},   {SIGRTMIN, SIGRTMIN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.raised == kNone ? " (size limit)" : ""));
    WriteOld(In("a.raw"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      OutputFiles outputs;
      std::FILE* a = outputs.Open("--a", In("a.raw"));
      std::FILE* b = outputs.Open("--b", In("b.gif"));
      if (a == nullptr || b == nullptr) _exit(100);
      if (c.raised != kNone) {
        raise(c.raised);
      } else {
        const rlimit small{kSizeLimitBytes, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &small);
        const std::string big(kBigBytes, 'x');
        WriteBytes(b, big);
        std::fflush(b);
      }
      _exit(101);  // the signal did not end the program
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(Listing(), std::set<std::string>{"a.raw"});
    EXPECT_EQ(Read(In("a.raw")), "older file");
  }
}

TEST_F(OutputFilesTest, TheLongestNameTheFolderTakesCanStillBeWritten) {
  const long longest = pathconf(dir_.c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 8);
  const std::string name(static_cast<size_t>(longest), 'n');
  {
    OutputFiles outputs;
    std::FILE* out = outputs.Open("--a", In(name));
    ASSERT_NE(out, nullptr) << outputs.Failure().message;
    ASSERT_TRUE(WriteBytes(out, "long"));
    ASSERT_TRUE(outputs.Commit()) << outputs.Failure().message;
  }
  EXPECT_EQ(Listing(), std::set<std::string>{name});
}

TEST_F(OutputFilesTest, ARunThatEndsWithoutCommitLeavesNothing) {
  {
    OutputFiles outputs;
    ASSERT_TRUE(WriteBytes(outputs.Open("--a", In("a.raw")), "a"));
  }
  EXPECT_TRUE(Listing().empty());
}

}  // namespace
}  // namespace cli
