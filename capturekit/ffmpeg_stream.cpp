// The video file's stream (ffmpeg_video.h): FFmpeg's muxer writes, seeks and, to move an MP4's
// index first, reads back through these callbacks on the caller's stdio stream.
#include "capturekit/ffmpeg_video.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace capturekit {

int FfmpegVideo::WritePacket(void* opaque, uint8_t* data, int size) {
  auto* self = static_cast<FfmpegVideo*>(opaque);
  if (std::fwrite(data, 1, static_cast<size_t>(size), self->out_) == static_cast<size_t>(size))
    return size;
  if (self->writeError_ == 0) self->writeError_ = errno != 0 ? errno : EIO;
  return AVERROR(self->writeError_);
}

int64_t FfmpegVideo::Seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<FfmpegVideo*>(opaque);
  if (whence == AVSEEK_SIZE) {
    std::fflush(self->out_);
    struct stat status;
    return fstat(fileno(self->out_), &status) == 0 ? status.st_size : AVERROR(errno);
  }
  if (fseeko(self->out_, offset, whence & ~AVSEEK_FORCE) != 0) return AVERROR(errno);
  return ftello(self->out_);
}

// The MP4 muxer moves its index before the frames by reading the file back through a second
// stream; it reads what has been written so far, from the same file.
int FfmpegVideo::ReadPacket(void* opaque, uint8_t* data, int size) {
  auto* self = static_cast<FfmpegVideo*>(opaque);
  if (std::fflush(self->out_) != 0) return AVERROR(errno);
  const ssize_t got = pread(fileno(self->out_), data, static_cast<size_t>(size), self->readOffset_);
  if (got < 0) return AVERROR(errno);
  if (got == 0) return AVERROR_EOF;
  self->readOffset_ += got;
  return static_cast<int>(got);
}

int FfmpegVideo::OpenForReading(AVFormatContext* format, AVIOContext** pb, const char*, int flags,
                                AVDictionary**) {
  auto* self = static_cast<FfmpegVideo*>(format->opaque);
  if ((flags & AVIO_FLAG_WRITE) != 0) return AVERROR(ENOSYS);
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  if (buffer == nullptr) return AVERROR(ENOMEM);
  self->readOffset_ = 0;
  *pb = avio_alloc_context(buffer, kIoBufferBytes, 0, self, ReadPacket, nullptr,
                           [](void* opaque, int64_t offset, int whence) -> int64_t {
                             auto* writer = static_cast<FfmpegVideo*>(opaque);
                             if (whence == AVSEEK_SIZE) return Seek(opaque, 0, AVSEEK_SIZE);
                             if ((whence & ~AVSEEK_FORCE) != SEEK_SET) return AVERROR(EINVAL);
                             writer->readOffset_ = offset;
                             return offset;
                           });
  if (*pb == nullptr) {
    av_free(buffer);
    return AVERROR(ENOMEM);
  }
  return 0;
}

int FfmpegVideo::CloseReading(AVFormatContext*, AVIOContext* pb) {
  av_freep(&pb->buffer);
  avio_context_free(&pb);
  return 0;
}

}  // namespace capturekit
