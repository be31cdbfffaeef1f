// The capture tools' side of the video files (video_files.h): the file name's kind, and the
// encoder module found beside the program, loaded once and kept for the rest of the run.
#include "capturekit/video_files.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

namespace capturekit {

namespace {

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    if ((text[text.size() - end.size() + i] | 0x20) != end[i]) return false;
  }
  return true;
}

// The module's entry point, or null with why in reason. A module once opened stays open: the
// encoders it made are its code.
NewVideoEncoder LoadModule(std::string& reason) {
  const std::string path = VideoModulePath();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = dlerror();
    reason = "video is not installed: " + std::string(why != nullptr ? why : path);
    return nullptr;
  }
  auto entry = reinterpret_cast<NewVideoEncoder>(dlsym(module, kVideoEncoderEntry));
  if (entry == nullptr) reason = "video is not installed: " + path + " is no video encoder";
  return entry;
}

}  // namespace

std::optional<VideoKind> VideoKindFor(std::string_view path) {
  if (path == "-") return VideoKind::kMp4;  // standard output: a fragmented MP4, as for a pipe
  if (EndsWithIgnoringCase(path, ".mp4")) return VideoKind::kMp4;
  if (EndsWithIgnoringCase(path, ".webm")) return VideoKind::kWebm;
  return std::nullopt;
}

std::string VideoModulePath() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return CAPTUREKIT_VIDEO_MODULE;
  const std::filesystem::path program(std::string(self, static_cast<size_t>(length)));
  return (program.parent_path() / CAPTUREKIT_VIDEO_MODULE).lexically_normal().string();
}

VideoWriter::VideoWriter() = default;
VideoWriter::~VideoWriter() = default;

bool VideoWriter::Begin(std::FILE* out, VideoKind kind, int width, int height, ImageScale scale,
                        FrameRate rate) {
  static std::string reason;
  static const NewVideoEncoder entry = LoadModule(reason);
  if (entry != nullptr) encoder_.reset(entry(kVideoEncoderVersion));
  if (encoder_ == nullptr) {
    error_ = entry != nullptr ? "video is not installed: the encoder module is of another version"
                              : reason;
    return false;
  }
  return encoder_->Begin(out, kind, width, height, scale, rate);
}

bool VideoWriter::AddFrame(const uint8_t* pixels, const uint8_t* palette) {
  ++frames_;
  return encoder_->AddFrame(pixels, palette);
}

bool VideoWriter::Finish() { return encoder_->Finish(); }

const std::string& VideoWriter::Error() const {
  return encoder_ != nullptr ? encoder_->Error() : error_;
}

int VideoWriter::WriteError() const { return encoder_ != nullptr ? encoder_->WriteError() : 0; }

cli::ArgumentProblem VideoFailure(const VideoWriter& writer, cli::OutputFiles& outputs,
                                  std::FILE* stream, const std::string& path) {
  if (writer.WriteError() != 0) return outputs.Fail(stream, writer.WriteError());
  return {"--video", cli::Quoted(path) + ": " + writer.Error()};
}

}  // namespace capturekit
