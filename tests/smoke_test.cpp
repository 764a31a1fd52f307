// The smallest check that the library links: the video buffer keeps writes in range.
#include <gtest/gtest.h>

#include "platform/video.hpp"

TEST(VideoBuffer, OutOfRangeWritesLoseNothing) {
  pellmar::platform::VideoBuffer v;
  v.At(30, 1).Ch = 'x';
  EXPECT_EQ(v.At(1, 1).Ch, ' ');
}
