// The video encoder module (ffmpeg_video.h): the encoders' settings, the container, the encoder
// and the frames' buffers set up for a file, and the entry point the capture tools look up. The
// frames themselves go through ffmpeg_frames.cpp.
#include "capturekit/ffmpeg_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace capturekit {

namespace {

// Whether the stream can go back: a regular file that seeks, not a pipe or a terminal.
bool Seekable(std::FILE* stream) {
  struct stat status;
  return fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode) &&
         std::fseek(stream, 0, SEEK_CUR) == 0;
}

// Whether the stream's file can be read back as well, as moving the MP4 index first needs.
bool Readable(std::FILE* stream) {
  const int flags = fcntl(fileno(stream), F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) == O_RDWR;
}

std::string LibraryReason(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The encoders hold whole frames, 2.9 MB each at 5 x 6 (and x264 four times that for its
// half-pixel planes), and left to their defaults they hold some hundred of them on a machine
// of many cores: so few threads and a short look-ahead, which bound the writer's memory
// whatever the run's length. x264's threads share each frame's rows (slices) instead of
// coding frames of their own, each with its own references; libvpx's share the frame's tiles
// and rows, and give the same file for any count. With ten frames of look-ahead x264's
// macroblock tree starves the frames that end a still scene, so it is off.
struct Settings {
  const char* container;
  const char* encoder;
  int threads;
  int threadType;
  // Options of the encoder. Both code for constant quality, high enough that one dot of the
  // tunnel, a block of 5 x 6 pixels, keeps its colour in a frame of black.
  const char* options[8][2];
};

constexpr Settings kMp4 = {"mp4",
                           "libx264",
                           4,
                           FF_THREAD_SLICE,
                           {{"preset", "medium"},
                            {"tune", "animation"},
                            {"crf", "20"},
                            {"profile", "high"},
                            {"rc-lookahead", "10"},
                            {"x264-params", "mbtree=0"},
                            {nullptr, nullptr}}};
constexpr Settings kWebm = {"webm",
                            "libvpx-vp9",
                            8,
                            0,
                            {{"crf", "24"},
                             {"b", "0"},
                             {"deadline", "good"},
                             {"cpu-used", "4"},
                             {"row-mt", "1"},
                             {"lag-in-frames", "5"},
                             {nullptr, nullptr}}};

}  // namespace

FfmpegVideo::~FfmpegVideo() { Release(); }

void FfmpegVideo::Release() {
  if (sender_.joinable()) StopSending(/*abandon=*/true);
  for (AVFrame*& frame : pool_) av_frame_free(&frame);
  pool_.clear();
  free_.clear();
  sending_.clear();
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  if (format_ != nullptr) {
    if (format_->pb != nullptr) {
      av_freep(&format_->pb->buffer);
      avio_context_free(&format_->pb);
    }
    avformat_free_context(format_);
    format_ = nullptr;
  }
}

bool FfmpegVideo::Fail(const char* what, int code) {
  if (writeError_ != 0) {
    errno = writeError_;
    error_ = std::strerror(writeError_);
  } else {
    error_ = std::string(what) + ": " + LibraryReason(code);
  }
  return false;
}

bool FfmpegVideo::Begin(std::FILE* out, VideoKind kind, int width, int height, ImageScale scale,
                        FrameRate rate) {
  // The libraries speak only through the results; the tool prints one line of its own.
  av_log_set_level(AV_LOG_QUIET);
  out_ = out;
  width_ = width;
  height_ = height;
  scale_ = scale;
  const Settings& settings = kind == VideoKind::kMp4 ? kMp4 : kWebm;
  const int fileWidth = width * scale.width, fileHeight = height * scale.height;
  if (fileWidth % 2 != 0 || fileHeight % 2 != 0) {
    error_ = "the picture is " + std::to_string(fileWidth) + " x " + std::to_string(fileHeight) +
             " pixels; 4:2:0 video needs both even";
    return false;
  }

  int code = avformat_alloc_output_context2(&format_, nullptr, settings.container, nullptr);
  if (code < 0) return Fail("container", code);
  const bool seekable = Seekable(out);
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  if (buffer == nullptr) return Fail("memory", AVERROR(ENOMEM));
  format_->pb = avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, WritePacket,
                                   seekable ? Seek : nullptr);
  if (format_->pb == nullptr) {
    av_free(buffer);
    return Fail("memory", AVERROR(ENOMEM));
  }
  format_->pb->seekable = seekable ? AVIO_SEEKABLE_NORMAL : 0;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
  format_->opaque = this;
  format_->io_open = OpenForReading;
  format_->io_close2 = CloseReading;

  const AVCodec* encoder = avcodec_find_encoder_by_name(settings.encoder);
  if (encoder == nullptr) return Fail(settings.encoder, AVERROR_ENCODER_NOT_FOUND);
  codec_ = avcodec_alloc_context3(encoder);
  packet_ = av_packet_alloc();
  if (codec_ == nullptr || packet_ == nullptr) return Fail("memory", AVERROR(ENOMEM));
  codec_->width = fileWidth;
  codec_->height = fileHeight;
  codec_->pix_fmt = AV_PIX_FMT_YUV420P;
  codec_->time_base = AVRational{rate.seconds, rate.frames};
  codec_->framerate = AVRational{rate.frames, rate.seconds};
  codec_->sample_aspect_ratio = AVRational{1, 1};
  codec_->color_range = AVCOL_RANGE_MPEG;
  codec_->colorspace = AVCOL_SPC_BT709;
  codec_->color_primaries = AVCOL_PRI_BT709;
  codec_->color_trc = AVCOL_TRC_BT709;
  // A fixed count also makes the same file on every machine.
  codec_->thread_count = settings.threads;
  if (settings.threadType != 0) codec_->thread_type = settings.threadType;
  if ((format_->oformat->flags & AVFMT_GLOBALHEADER) != 0)
    codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  for (const auto& option : settings.options) {
    if (option[0] == nullptr) break;
    code = av_opt_set(codec_->priv_data, option[0], option[1], 0);
    if (code < 0) code = av_opt_set(codec_, option[0], option[1], 0);
    if (code < 0) return Fail(option[0], code);
  }
  code = avcodec_open2(codec_, encoder, nullptr);
  if (code < 0) return Fail(settings.encoder, code);

  stream_ = avformat_new_stream(format_, nullptr);
  if (stream_ == nullptr) return Fail("memory", AVERROR(ENOMEM));
  stream_->time_base = codec_->time_base;
  stream_->avg_frame_rate = codec_->framerate;
  stream_->r_frame_rate = codec_->framerate;
  code = avcodec_parameters_from_context(stream_->codecpar, codec_);
  if (code < 0) return Fail("stream", code);

  AVDictionary* muxing = nullptr;
  if (kind == VideoKind::kMp4 && !seekable)
    av_dict_set(&muxing, "movflags", "+frag_keyframe+empty_moov+default_base_moof", 0);
  else if (kind == VideoKind::kMp4 && Readable(out))
    av_dict_set(&muxing, "movflags", "+faststart", 0);
  code = avformat_write_header(format_, &muxing);
  av_dict_free(&muxing);
  if (code < 0) return Fail("header", code);

  for (int i = 0; i < kFramesInFlight; ++i) {
    AVFrame* frame = pool_.emplace_back(av_frame_alloc());
    if (frame == nullptr) return Fail("memory", AVERROR(ENOMEM));
    frame->format = codec_->pix_fmt;
    frame->width = fileWidth;
    frame->height = fileHeight;
    frame->color_range = codec_->color_range;
    frame->colorspace = codec_->colorspace;
    frame->color_primaries = codec_->color_primaries;
    frame->color_trc = codec_->color_trc;
    code = av_frame_get_buffer(frame, 0);
    if (code < 0) return Fail("memory", code);
    free_.push_back(frame);
  }
  converter_.emplace(width, height, scale);
  sender_ = std::thread(&FfmpegVideo::SendFrames, this);
  return true;
}

}  // namespace capturekit

extern "C" __attribute__((visibility("default"))) capturekit::VideoEncoder*
capturekit_new_video_encoder(int version) {
  if (version != capturekit::kVideoEncoderVersion) return nullptr;
  return new (std::nothrow) capturekit::FfmpegVideo;
}
