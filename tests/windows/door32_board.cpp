// A board as the Windows door tests need one: it listens on 127.0.0.1, says its port on standard
// output, takes one caller, makes that socket inheritable, writes a DOOR32.SYS naming its handle
// and starts the door with handles inherited, as a Windows board starts a socket door; then it
// says the door's exit status and ends with it.
//
//   door32_board TEMPLATE DROPFILE PROGRAM [ARGUMENT...]
//
// TEMPLATE is the drop file as the test wants it; DROPFILE gets it with line 1 "2" (telnet) and
// line 2 the socket's handle. Standard output: "port N", later "status N".
// Winsock first: windows.h would bring in the old one.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int Fail(const char* what) {
  std::printf("error %s %lu %d\n", what, GetLastError(), WSAGetLastError());
  std::fflush(stdout);
  return 3;
}

// One argument on a command line as Windows' parsers split it.
std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string out = "\"";
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: door32_board TEMPLATE DROPFILE PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return Fail("WSAStartup");
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  if (listener == INVALID_SOCKET ||
      bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return Fail("listen");
  std::printf("port %d\n", ntohs(address.sin_port));
  std::fflush(stdout);
  const SOCKET caller = accept(listener, nullptr, nullptr);
  if (caller == INVALID_SOCKET) return Fail("accept");
  closesocket(listener);
  if (!SetHandleInformation(reinterpret_cast<HANDLE>(caller), HANDLE_FLAG_INHERIT,
                            HANDLE_FLAG_INHERIT))
    return Fail("inherit");

  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string line;
  std::string drop = "2\r\n" + std::to_string(static_cast<unsigned long long>(caller)) + "\r\n";
  for (int n = 1; std::getline(text, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (n > 2) drop += line + "\r\n";
  }
  std::ofstream(argv[2], std::ios::binary) << drop;

  std::string command;
  for (int i = 3; i < argc; ++i) command += (i > 3 ? " " : "") + Quoted(argv[i]);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process))
    return Fail("CreateProcess");
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  // The board closes its caller's line after the door, as a board does.
  closesocket(caller);
  std::printf("status %lu\n", status);
  std::fflush(stdout);
  return static_cast<int>(status);
}
