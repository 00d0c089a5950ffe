// Sine and cosine of whole degrees from a table of the first quadrant.
#include "ks/units.h"

const std::array<LONG, 91> kSinDegTable = {
    0,    175,  349,  523,  698,  872,  1045, 1219, 1392, 1564, 1736, 1908, 2079, 2250, 2419, 2588,
    2756, 2924, 3090, 3256, 3420, 3584, 3746, 3907, 4067, 4226, 4384, 4540, 4695, 4848, 5000, 5150,
    5299, 5446, 5592, 5736, 5878, 6018, 6157, 6293, 6428, 6561, 6691, 6820, 6947, 7071, 7193, 7314,
    7431, 7547, 7660, 7771, 7880, 7986, 8090, 8192, 8290, 8387, 8480, 8572, 8660, 8746, 8829, 8910,
    8988, 9063, 9135, 9205, 9272, 9336, 9397, 9455, 9511, 9563, 9613, 9659, 9703, 9744, 9781, 9816,
    9848, 9877, 9903, 9925, 9945, 9962, 9976, 9986, 9994, 9998, 10000,
};

LONG SinDeg(int degrees) {
  int r = degrees % 360;
  if (r < 0) r += 360;
  LONG sign = 1;
  if (r > 180) {
    sign = -1;
    r -= 180;
  }
  return sign * (r < 90 ? kSinDegTable[size_t(r)] : kSinDegTable[size_t(180 - r)]);
}

// Taken as a wider integer, so that degrees near the 16-bit limit do not wrap.
LONG CosDeg(int degrees) { return SinDeg(int((static_cast<long long>(degrees) + 90) % 360)); }
