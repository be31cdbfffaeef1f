#include "capturekit/tests/video_decode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace {

void Copy(const AVFrame* frame, int plane, int width, int height, std::vector<uint8_t>& out) {
  out.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = frame->data[plane] + static_cast<ptrdiff_t>(y) * frame->linesize[plane];
    std::copy(row, row + width, out.begin() + static_cast<ptrdiff_t>(y) * width);
  }
}

}  // namespace

DecodedVideo DecodeVideo(const std::string& path, const std::set<int>& keep) {
  DecodedVideo video;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    video.problem = "cannot open";
    return video;
  }
  AVCodecContext* codec = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  DecodedFrame last;
  int streamIndex = -1;
  auto take = [&]() {
    for (;;) {
      const int code = avcodec_receive_frame(codec, frame);
      if (code != 0) return code == AVERROR(EAGAIN) || code == AVERROR_EOF;
      if (frame->format != AV_PIX_FMT_YUV420P) {
        video.problem = "frame not yuv420p";
        return false;
      }
      video.timestamps.push_back(frame->best_effort_timestamp);
      video.bt709Limited =
          frame->colorspace == AVCOL_SPC_BT709 && frame->color_range == AVCOL_RANGE_MPEG;
      const bool wanted = keep.count(video.frames) > 0;
      if (wanted || keep.count(-1) > 0) {
        DecodedFrame& into = wanted ? video.kept.emplace_back() : last;
        into.index = video.frames;
        Copy(frame, 0, frame->width, frame->height, into.y);
        Copy(frame, 1, frame->width / 2, frame->height / 2, into.cb);
        Copy(frame, 2, frame->width / 2, frame->height / 2, into.cr);
      }
      ++video.frames;
    }
  };
  bool ok = avformat_find_stream_info(format, nullptr) >= 0;
  if (!ok) video.problem = "no stream information";
  streamIndex = ok ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
  if (streamIndex >= 0) {
    const AVStream* stream = format->streams[streamIndex];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    video.container = format->iformat->name;
    video.codec = avcodec_get_name(stream->codecpar->codec_id);
    video.width = stream->codecpar->width;
    video.height = stream->codecpar->height;
    const char* pixelFormat =
        av_get_pix_fmt_name(static_cast<AVPixelFormat>(stream->codecpar->format));
    video.pixelFormat = pixelFormat != nullptr ? pixelFormat : "";
    AVRational rate = stream->avg_frame_rate, base = stream->r_frame_rate;
    av_reduce(&rate.num, &rate.den, rate.num, rate.den, INT32_MAX);
    av_reduce(&base.num, &base.den, base.num, base.den, INT32_MAX);
    video.rateFrames = rate.num, video.rateSeconds = rate.den;
    video.baseFrames = base.num, video.baseSeconds = base.den;
    video.timeBaseNumerator = stream->time_base.num;
    video.timeBaseDenominator = stream->time_base.den;
    codec = avcodec_alloc_context3(decoder);
    ok = decoder != nullptr && codec != nullptr &&
         avcodec_parameters_to_context(codec, stream->codecpar) >= 0 &&
         avcodec_open2(codec, decoder, nullptr) >= 0;
    if (!ok) video.problem = "no decoder";
    while (ok && av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == streamIndex) {
        ok = avcodec_send_packet(codec, packet) >= 0 && take();
        if (!ok && video.problem.empty())
          video.problem = "bad packet at frame " + std::to_string(video.frames);
      }
      av_packet_unref(packet);
    }
    ok = ok && avcodec_send_packet(codec, nullptr) >= 0 && take();
  } else {
    ok = false;
  }
  if (keep.count(-1) > 0 && last.index >= 0) video.kept.push_back(std::move(last));
  video.ok = ok;
  if (!ok && video.problem.empty()) video.problem = "cannot decode";
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return video;
}
