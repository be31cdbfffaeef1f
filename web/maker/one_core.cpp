// The page's module runs on one thread (a worker of its own, without shared memory): the
// affinity the GIF coder asks for, which emscripten's C library leaves out, is one core, so
// the coder codes each frame as it comes, in the caller's thread.
#include <sched.h>

#include <cstring>

extern "C" int sched_getaffinity(pid_t, size_t size, cpu_set_t* set) {
  std::memset(set, 0, size);
  CPU_SET(0, set);
  return 0;
}

extern "C" int __sched_cpucount(size_t size, const cpu_set_t* set) {
  int count = 0;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(set);
  for (size_t i = 0; i < size; ++i)
    for (unsigned char byte = bytes[i]; byte != 0; byte &= byte - 1) ++count;
  return count;
}
