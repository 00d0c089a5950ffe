// The page writer's codings decode back to the bytes, at every run and group boundary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spl/postscript.h"

namespace {

// Undoes the page writer's two codings, run lengths and ASCII85, to show that no byte is lost.
// RunLengthDecode takes a length byte n: below 128 the next n + 1 bytes are copied, above 128 one
// byte is repeated 257 - n times, and 128 ends the data. The tests encode in the order run
// lengths, then text, so they decode the text first. The page test collects the output in a string
// and cuts the image data out of it.
std::vector<uint8_t> RunLengthDecode(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < in.size() && in[i] != 128) {
    const int n = in[i++];
    if (n < 128) {
      out.insert(out.end(), in.begin() + std::ptrdiff_t(i), in.begin() + std::ptrdiff_t(i + n + 1));
      i += size_t(n) + 1;
    } else {
      // A length byte of 255 stands for 2 copies and 129 for 128, the longest run; the inputs of
      // 128 and 129 equal bytes sit on either side of that limit.
      out.insert(out.end(), size_t(257 - n), in[i++]);
    }
  }
  EXPECT_EQ(i + 1, in.size()) << "the end mark ends the data";
  return out;
}

std::vector<uint8_t> Ascii85Decode(const std::string& in) {
  std::vector<uint8_t> out;
  uint32_t v = 0;
  int k = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '\n') continue;
    if (c == '~') break;
    if (c == 'z' && k == 0) {
      out.insert(out.end(), 4, 0);
      continue;
    }
    v = v * 85 + uint32_t(c - '!');
    if (++k == 5) {
      for (int j = 3; j >= 0; --j) out.push_back(uint8_t(v >> (8 * j)));
      v = 0;
      k = 0;
    }
  }
  if (k > 0) {
    // A short group of k characters holds k - 1 bytes. Filling up with the highest digit, 84,
    // makes up for the digits that were dropped: the byte 7 is written as digits 2 and 21, which
    // gives 117911999 and top byte 7, while filling with 0 would give 117297875 and top byte 6.
    for (int j = k; j < 5; ++j) v = v * 85 + 84;
    for (int j = 0; j < k - 1; ++j) out.push_back(uint8_t(v >> (8 * (3 - j))));
  }
  return out;
}

TEST(SplPostScript, RunLengthAndAscii85RoundTrip) {
  std::vector<std::vector<uint8_t>> inputs = {
      {}, {7}, {1, 2}, {5, 5}, std::vector<uint8_t>(128, 9), std::vector<uint8_t>(129, 9),
      std::vector<uint8_t>(300, 0), {0, 0, 0, 0, 1}, {1, 2, 3, 3, 4, 5, 5, 5}};
  std::vector<uint8_t> ramp;
  // Neighbours always differ, so this input has no runs and needs several literal stretches of at
  // most 128 bytes.
  for (int i = 0; i < 1000; ++i) ramp.push_back(uint8_t(i * 31));
  inputs.push_back(ramp);
  for (const auto& in : inputs) {
    std::vector<uint8_t> rle;
    pm::spl::RunLengthEncode(in.data(), in.size(), rle);
    EXPECT_EQ(RunLengthDecode(rle), in);
    std::string a85;
    pm::spl::Ascii85Encode(rle.data(), rle.size(), a85);
    EXPECT_EQ(a85.substr(a85.size() - 3), "~>\n");
    EXPECT_EQ(Ascii85Decode(a85), rle) << in.size();
  }
}

TEST(SplPostScript, APageSplitIntoBandsDecodesToThePage) {
  const int cx = 37, cy = 150;  // several bands, rows not a multiple of 4 bytes
  std::vector<uint8_t> rgb(size_t(cx) * cy * 3, 0xff);
  for (size_t i = 0; i < rgb.size(); i += 7) rgb[i] = uint8_t(i);
  std::string text;
  ASSERT_TRUE(pm::spl::PostScriptPage([&](const char* d, size_t n) { text.append(d, n); return true; }, 1, rgb, cx,
                                      cy, 100, 200));
  const size_t start = text.find("colorimage\n") + 11, end = text.find("~>");
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(text.find("~>", end + 1), std::string::npos);  // one end mark
  // The two extra characters keep the "~>" in the cut. One run-length stream has to cover the
  // whole page, since the decoder stops at the first end mark.
  EXPECT_EQ(RunLengthDecode(Ascii85Decode(text.substr(start, end - start + 2))), rgb);
  // The buffer holds 37 * 150 * 3 = 16650 bytes, but 151 rows would need 16761, so the page is
  // refused.
  EXPECT_FALSE(pm::spl::PostScriptPage([](const char*, size_t) { return true; }, 1, rgb, cx, cy + 1, 1, 1));
}

}  // namespace
