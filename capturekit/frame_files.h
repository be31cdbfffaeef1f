// The files of one frame: the raw frame buffer and a palette PNG. Each writer sends the
// picture to a stdio stream the caller opened and will close; a false result, with errno
// saying why, means the stream now holds a broken file that the caller is to throw away.
#pragma once

#include <cstdio>

#include "capturekit/indexed_picture.h"

namespace capturekit {

// The pixels followed by the palette's 768 bytes as they are (the capture tool gives the VGA
// DAC's 6-bit values, as the screen holds them).
bool WriteRawFrame(std::FILE* out, const IndexedPicture& picture);

// One picture as an 8-bit palette PNG, each pixel a scale.width x scale.height block.
bool WritePngFrame(std::FILE* out, const IndexedPicture& picture, ImageScale scale);

}  // namespace capturekit
