// Picture files of a 256-colour screen, for the capture tools: the raw frame buffer and a
// palette PNG of one frame (frame_files.h), and an animated GIF of many (gif_files.h), all
// made from the indexed pictures of indexed_picture.h.
#pragma once

#include "capturekit/frame_files.h"
#include "capturekit/gif_files.h"
#include "capturekit/indexed_picture.h"
