#include <gtest/gtest.h>

#include "bannerad/tests/step_bytes.h"

using namespace bannerad;

namespace {

// A caller at 1,200 baud takes 120 bytes a second: 24 per 200 ms step.
TEST(AnsiWriter, MarqueeStepsFitA1200BaudLine) {
  const double average = AverageBytesPerStep();
  RecordProperty("bytes_per_step", std::to_string(average));
  EXPECT_LE(average, 24.0);
  for (term::Charset charset : {term::Charset::kUtf8, term::Charset::kCp437}) {
    const std::vector<size_t> sizes = BytesPerFlush(1 + 51, charset);
    for (size_t i = 1; i < sizes.size(); ++i) EXPECT_LE(sizes[i], 30u) << "step " << i;
  }
}

}  // namespace
