#include "hostkit/picture_fit.h"

namespace hostkit {

PictureRect FitPicture(int width, int height) {
  if (width <= 0 || height <= 0) return PictureRect{};
  PictureRect rect;
  if (width * kPictureAspectHeight > height * kPictureAspectWidth) {
    rect.height = height;
    rect.width = height * kPictureAspectWidth / kPictureAspectHeight;
  } else {
    rect.width = width;
    rect.height = width * kPictureAspectHeight / kPictureAspectWidth;
  }
  rect.x = (width - rect.width) / 2;
  rect.y = (height - rect.height) / 2;
  return rect;
}

}  // namespace hostkit
