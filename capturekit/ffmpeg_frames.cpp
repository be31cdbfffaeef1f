// The video encoder module's frames (ffmpeg_video.h): each converted to 4:2:0 on the caller's
// thread, sent to the encoder and the file on the encoder's own, and the file finished.
#include "capturekit/ffmpeg_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace capturekit {

// Puts the first recorded write error back into errno, which later calls may have changed, and
// returns false so that callers can return its result directly.
bool FfmpegVideo::Failed() {
  if (writeError_ != 0) errno = writeError_;
  return false;
}

bool FfmpegVideo::AddFrame(const uint8_t* pixels, const uint8_t* palette) {
  AVFrame* frame = nullptr;
  {
    std::unique_lock lock(mutex_);
    // Waiting here holds the caller to the encoder's pace: no frame is free while all are queued
    // or being encoded.
    changed_.wait(lock, [this] { return failed_ || !free_.empty(); });
    if (failed_) return Failed();
    frame = free_.back();
    free_.pop_back();
  }
  // The encoder may still hold a reference to a frame it was sent: then this one gets a
  // buffer of its own.
  const int code = av_frame_make_writable(frame);
  if (code < 0) {
    // The sender is joined first, so no other thread uses failed_ when it is set below.
    StopSending(/*abandon=*/true);
    failed_ = true;
    return Fail("memory", code);
  }
  Yuv420Planes planes;
  for (int i = 0; i < 3; ++i) {
    planes.plane[i] = frame->data[i];
    planes.stride[i] = frame->linesize[i];
  }
  converter_->Convert(pixels, palette, planes);
  frame->pts = frames_++;
  std::lock_guard lock(mutex_);
  sending_.push_back(frame);
  changed_.notify_all();
  return true;
}

void FfmpegVideo::SendFrames() {
  for (;;) {
    AVFrame* frame = nullptr;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return ending_ || !sending_.empty(); });
      // A plain ending still drains the queue: with three frames left, three more passes run
      // before this returns. Abandoning leaves them unsent.
      if (sending_.empty() || abandon_) return;
      frame = sending_.front();
      sending_.pop_front();
    }
    // Encoding runs without the lock, so AddFrame can go on queueing meanwhile.
    const bool sent = Send(frame);
    std::lock_guard lock(mutex_);
    free_.push_back(frame);
    if (!sent) failed_ = true;
    changed_.notify_all();
    if (!sent) return;
  }
}

void FfmpegVideo::StopSending(bool abandon) {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    abandon_ = abandon;
    changed_.notify_all();
  }
  sender_.join();
}

// One frame may yield no packet or several, so packets are drained until the encoder wants input
// (EAGAIN) or, after the null frame, has ended.
bool FfmpegVideo::Send(const AVFrame* frame) {
  int code = avcodec_send_frame(codec_, frame);
  if (code < 0) return Fail("encoding", code);
  for (;;) {
    code = avcodec_receive_packet(codec_, packet_);
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
    if (code < 0) return Fail("encoding", code);
    // With time bases of 1/30 and 1/15360, for example, timestamp 3 becomes 1536.
    av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    code = av_interleaved_write_frame(format_, packet_);
    if (code < 0) return Fail("writing", code);
  }
}

bool FfmpegVideo::Finish() {
  StopSending(/*abandon=*/false);
  if (failed_) return Failed();
  // The null frame flushes packets the encoder still holds, which must precede the trailer.
  if (!Send(nullptr)) return false;
  int code = av_write_trailer(format_);
  if (code < 0) return Fail("trailer", code);
  avio_flush(format_->pb);
  if (writeError_ == 0 && (std::fflush(out_) != 0 || std::ferror(out_) != 0))
    writeError_ = errno != 0 ? errno : EIO;
  if (writeError_ != 0) return Fail("writing", AVERROR(writeError_));
  Release();
  return true;
}

}  // namespace capturekit
