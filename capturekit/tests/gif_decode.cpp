#include "capturekit/tests/gif_decode.h"

#include <gif_lib.h>

GifMovie DecodeGif(const std::string& path) {
  GifMovie movie;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return movie;
  if (DGifSlurp(gif) == GIF_OK) {
    movie.ok = true;
    RgbImage canvas{gif->SWidth, gif->SHeight,
                    std::vector<uint8_t>(size_t(gif->SWidth) * gif->SHeight * 3, 0)};
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& frame = gif->SavedImages[i];
      const GifImageDesc& desc = frame.ImageDesc;
      GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
      DGifSavedExtensionToGCB(gif, i, &gcb);
      for (int e = 0; e < frame.ExtensionBlockCount; ++e)
        movie.loops |= frame.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE;
      const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
      // Only "leave in place" keeps the composition simple, and it is all the writer uses.
      if (map == nullptr || gcb.DisposalMode > DISPOSE_DO_NOT ||
          desc.Left + desc.Width > canvas.width || desc.Top + desc.Height > canvas.height) {
        movie.ok = false;
        break;
      }
      for (int y = 0; y < desc.Height; ++y) {
        for (int x = 0; x < desc.Width; ++x) {
          int index = frame.RasterBits[y * desc.Width + x];
          if (index == gcb.TransparentColor) continue;
          if (index >= map->ColorCount) {
            movie.ok = false;
            continue;
          }
          const GifColorType& colour = map->Colors[index];
          uint8_t* at = &canvas.rgb[3 * (size_t(desc.Top + y) * canvas.width + desc.Left + x)];
          at[0] = colour.Red;
          at[1] = colour.Green;
          at[2] = colour.Blue;
        }
      }
      movie.frames.push_back(canvas);
      movie.delays.push_back(gcb.DelayTime);
    }
  }
  DGifCloseFile(gif, &error);
  return movie;
}
