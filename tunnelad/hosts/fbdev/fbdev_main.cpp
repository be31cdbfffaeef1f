// tunnelad-fb: the tunnel ad on a Linux framebuffer, for a kiosk screen without a desktop. It
// draws on /dev/fb0, or the device or file --framebuffer or TUNNELAD_FRAMEBUFFER names: a device
// tells its size and pixel layout (fbdev's screen-information ioctls); a regular file standing in
// for one takes them from --geometry or TUNNELAD_FB_GEOMETRY (WxHxBITS: 16 is RGB 565, 24 and 32
// blue, green, red). The picture is 4:3, black bars, sharp pixels, on the 70.086 Hz grid. It reads
// no keys: a signal ends it, the last picture stays. TUNNELAD_FB_PASSES=N presses Esc after N
// passes.
#include <fcntl.h>
#include <linux/fb.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostkit/letterbox.h"
#include "hostkit/refresh_pacing.h"
#include "hostkit/screen_frame.h"
#include "hostkit/time_of_day.h"
#include "tunnelad/host.h"
#include "tunnelad/tunnelad.h"

namespace {

using namespace tunnelad;

constexpr char kUsage[] =
    "usage: tunnelad-fb [--framebuffer PATH] [--geometry WxHxBITS] [--help] [--version]\n"
    "The tunnel ad on a Linux framebuffer (default /dev/fb0); a signal ends it. --geometry\n"
    "gives a regular file standing in for one its size and bits a pixel (16, 24 or 32).\n";

// WxHxBITS as the screen information a device would give, in the layouts of its usual modes.
bool ParseGeometry(const char* text, fb_var_screeninfo& var) {
  unsigned width = 0, height = 0, bits = 0;
  char rest = 0;
  if (std::sscanf(text, "%ux%ux%u%c", &width, &height, &bits, &rest) != 3 || width < 1 ||
      height < 1 || width > 16384 || height > 16384)
    return false;
  const unsigned wide = bits != 16;  // 16 bits are RGB 565
  var.xres = width, var.yres = height, var.bits_per_pixel = bits;
  var.red = {11 + 5 * wide, 5 + 3 * wide, 0}, var.green = {5 + 3 * wide, 6 + 2 * wide, 0};
  var.blue = {0, 5 + 3 * wide, 0};
  return bits == 16 || bits == 24 || bits == 32;
}

class FramebufferHost final : public DisplayHost {
 public:
  std::string path = "/dev/fb0";
  fb_var_screeninfo geometry{};  // a regular file's, when xres is set
  unsigned long passLimit = 0;   // Esc after this many passes; 0 never

  bool OpenScreen() override {
    fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct stat status {};
    if (fd_ < 0 || fstat(fd_, &status) != 0) return Fail(std::strerror(errno));
    fb_var_screeninfo var = geometry;
    size_t pitch = size_t{var.xres} * var.bits_per_pixel / 8, offset = 0;
    if (S_ISREG(status.st_mode)) {
      if (var.xres == 0) return Fail("a regular file needs --geometry WxHxBITS");
      mapped_ = pitch * var.yres;
      if (static_cast<size_t>(status.st_size) < mapped_ && ftruncate(fd_, mapped_) != 0)
        return Fail(std::strerror(errno));
    } else {
      fb_fix_screeninfo fix{};
      if (ioctl(fd_, FBIOGET_VSCREENINFO, &var) != 0 || ioctl(fd_, FBIOGET_FSCREENINFO, &fix) != 0)
        return Fail("not a framebuffer device");
      if (fix.type != FB_TYPE_PACKED_PIXELS || fix.visual != FB_VISUAL_TRUECOLOR ||
          (var.bits_per_pixel != 16 && var.bits_per_pixel != 24 && var.bits_per_pixel != 32))
        return Fail("not a true-colour framebuffer of 16, 24 or 32 bits a pixel");
      pitch = fix.line_length, mapped_ = fix.smem_len;
      offset = var.yoffset * pitch + var.xoffset * var.bits_per_pixel / 8;
    }
    void* map = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (map == MAP_FAILED) return Fail(std::strerror(errno));
    map_ = static_cast<uint8_t*>(map);
    const auto channel = [](const fb_bitfield& f) {
      return hostkit::Channel{int(f.offset), int(f.length)};
    };
    memory_ = {map_ + offset, int(pitch), int(var.xres), int(var.yres), {}};
    memory_.layout = {int(var.bits_per_pixel / 8), channel(var.red), channel(var.green),
                      channel(var.blue)};
    clock_.Start();
    return true;
  }
  void ReportFailure(const char* report) override { std::fputs(report, stderr); }
  KeyString TakeKey() override {
    return passLimit != 0 && passes_ >= passLimit ? CharKey(kKeyEsc) : KeyString{};
  }
  TimeOfDay TimeNow() override { return SystemTimeOfDay(); }
  void CloseScreen() override { munmap(map_, mapped_); }

  // Stands in for the retrace after each of the ad's steps: sleeps to the next refresh of the
  // grid, then shows the screen as it stands.
  void PresentAtRetrace(const TunnelAd& ad) {
    clock_.Wait();
    box_.Paint(hostkit::WidenFrame(ScreenPixels(), kScreenWidth, kScreenHeight, ScreenPalette()),
               memory_);
    if (ad.nextStep == PassStep::kTunnel) ++passes_;
  }

 private:
  bool Fail(const char* reason) {
    std::fprintf(stderr, "tunnelad-fb: no framebuffer: %s: %s\n", path.c_str(), reason);
    return false;
  }

  int fd_ = -1;  // held open for the whole run, as the mapping is
  uint8_t* map_ = nullptr;
  size_t mapped_ = 0;
  hostkit::PixelMemory memory_;
  hostkit::Letterbox box_;
  hostkit::RefreshClock clock_;
  unsigned long passes_ = 0;
};

// Both live for the whole run, as the program's state does on the PC.
TunnelAd ad;
FramebufferHost host;

// A bad argument: one line naming it, and status 2.
int Usage(const char* argument, const char* message) {
  return std::fprintf(stderr, "tunnelad-fb: %s: %s\n%s", argument, message, kUsage), 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* path = std::getenv("TUNNELAD_FRAMEBUFFER"); path && *path) host.path = path;
  const char* geometry = std::getenv("TUNNELAD_FB_GEOMETRY");
  std::string geometryText = geometry ? geometry : "";
  if (const char* passes = std::getenv("TUNNELAD_FB_PASSES"))
    host.passLimit = std::strtoul(passes, nullptr, 10);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") return std::fputs(kUsage, stdout), 0;
    if (arg == "--version") return std::printf("tunnelad-fb %s\n", ADS_VERSION), 0;
    const bool valued = arg == "--framebuffer" || arg == "--geometry";
    if (!valued || i + 1 == argc)
      return Usage(argv[i], valued ? "needs a value" : "unknown option");
    (arg == "--framebuffer" ? host.path : geometryText) = argv[++i];
  }
  if (!geometryText.empty() && !ParseGeometry(geometryText.c_str(), host.geometry))
    return Usage(geometryText.c_str(),
                 "not WxHxBITS, W and H from 1 to 16384 and BITS 16, 24 or 32");
  return RunBlocking(ad, host, kBuiltInBoard, [] { host.PresentAtRetrace(ad); });
}
