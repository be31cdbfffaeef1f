// The files of one capture run, written all or nothing. Each output is written to a hidden
// temporary file beside its target, and the temporaries take their targets' names only once
// every one of them is complete (Commit). A run that fails, is ended by a signal, or ends
// without Commit leaves none of them, and an older file of a target's name stays as it was;
// the failure names the output's option, its path and the system's reason.
//
// A symbolic link is followed: its target is replaced, through a temporary in the target's
// folder. A path that exists and is not a regular file (a device, a FIFO) is written directly,
// with every write error reported, as nothing can be put in its place. The path "-" is
// standard output, also written directly. Two outputs of one run may not share a file.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"

namespace cli {

class OutputFiles {
 public:
  OutputFiles() = default;
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;
  // Closes and removes whatever Commit has not made final.
  ~OutputFiles();

  // Makes the temporary file of one output, to be written through the stream returned;
  // argument is the output's option as the failure names it. Null when the file cannot be
  // made, with Failure() saying why, or when path is the file of an output already open
  // (the same spelled path, or the same file once links are followed). The first Open sets every
  // catchable signal that would end the program to remove the temporaries first, then end it by the
  // same signal.
  std::FILE* Open(const std::string& argument, const std::string& path);

  // An output a run may write: its option, its path (empty when not wanted) and the stream
  // Open gives it, left null when it is not wanted.
  struct Wanted {
    const char* argument;
    const std::string& path;
    std::FILE*& stream;
  };
  // Opens every wanted output; false at the first that cannot be opened.
  bool OpenWanted(std::initializer_list<Wanted> outputs);

  // Records that writing stream failed, for the reason error (errno), and returns the
  // failure for the caller to report. The streams stay open until the destructor, so that a
  // writer still holding one (a GIF being abandoned) can let go of it first.
  const ArgumentProblem& Fail(std::FILE* stream, int error);

  // Closes every output and gives each temporary its target's name. False, with Failure()
  // set, when one cannot be completed or renamed: then every target holds what it held
  // before, as the older files are linked aside until the last rename has succeeded.
  bool Commit();

  const ArgumentProblem& Failure() const { return failure_; }

 private:
  struct Output {
    std::string argument;
    std::string target;     // where the bytes go: a symbolic link's target, not the link
    std::string identity;   // the file itself, as SameFile compares outputs
    std::string temporary;  // empty for a target written directly
    std::string backup;     // the older file at target, linked aside during Commit
    std::FILE* stream = nullptr;
    bool standardOutput = false;  // flushed, never closed
    int slot = -1;                // where the signal handler finds the temporary's name
  };
  void SetFailure(const std::string& argument, const std::string& path, int error);
  // Takes back the renames of outputs_[0, renamed) and removes every temporary and backup.
  void Discard(size_t renamed = 0);

  std::vector<Output> outputs_;
  ArgumentProblem failure_;
};

// Writes all of bytes to stream; false when it could not (errno says why).
bool WriteBytes(std::FILE* stream, std::string_view bytes);

}  // namespace cli
