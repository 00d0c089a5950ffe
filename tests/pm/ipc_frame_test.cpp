// Frames between processes and the checks on DDE blocks that arrive: nothing from a peer is
// trusted, a bad header ends the stream, a short payload never reads past its end.
#include <gtest/gtest.h>

#include "ipc/frame.h"
#include "ipc/marshal.h"

namespace pm::ipc {
namespace {

// Builds frames and DDE blocks in memory, sound ones and broken ones, and hands them straight to
// the parser, the reader and the block check with no socket involved. Writer lays out a payload
// and puts a header before it; FrameParser takes bytes in pieces of any size and gives back header
// and payload; Reader then takes the fields in the order they were put. Header makes a bare
// header, including ones that Writer would not be asked for.
std::vector<uint8_t> Header(uint32_t length, uint16_t kind, uint16_t reserved = 0) {
  std::vector<uint8_t> h(kHeaderSize);
  EncodeHeader(FrameHeader{length, kind, reserved}, h.data());
  return h;
}

TEST(IpcFrame, FramesSplitAnywhereComeOutWhole) {
  Writer a, b;
  a.Put(uint32_t(7)).Str("seven");
  b.Put(uint64_t(9));
  std::vector<uint8_t> stream = a.Frame(FrameKind::Post);
  auto second = b.Frame(FrameKind::Ping);
  stream.insert(stream.end(), second.begin(), second.end());
  // Both ends are included, so one of the two feeds is empty at cut 0 and at the full size.
  // Draining between the feeds makes the parser keep an unfinished frame over calls to Next.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    FrameParser p;
    std::vector<std::pair<FrameHeader, std::vector<uint8_t>>> got;
    FrameHeader h;
    std::vector<uint8_t> payload;
    std::string why;
    p.Feed(stream.data(), cut);
    while (p.Next(&h, &payload, &why) == FrameParser::kFrame) got.emplace_back(h, payload);
    p.Feed(stream.data() + cut, stream.size() - cut);
    while (p.Next(&h, &payload, &why) == FrameParser::kFrame) got.emplace_back(h, payload);
    ASSERT_EQ(got.size(), 2u) << cut;
    EXPECT_EQ(got[0].first.kind, uint16_t(FrameKind::Post));
    Reader r(got[0].second.data(), got[0].second.size());
    EXPECT_EQ(r.Get<uint32_t>(), 7u);
    EXPECT_EQ(r.Str(100), "seven");
    EXPECT_TRUE(r.done());
    EXPECT_EQ(got[1].first.kind, uint16_t(FrameKind::Ping));
    // Nothing may be left over once both frames are out.
    EXPECT_FALSE(p.Partial());
  }
}

TEST(IpcFrame, BadHeadersEndTheStreamBeforeAnyPayloadIsAwaited) {
  struct Case {
    const char* what;
    std::vector<uint8_t> header;
  } cases[] = {
      {"over the maximum", Header(kMaxPayload + 1, uint16_t(FrameKind::Post))},
      {"length near 4 GiB", Header(0xffffffffu, uint16_t(FrameKind::Send))},
      {"kind 0", Header(4, 0)},
      {"unknown kind", Header(4, 99)},
      {"reserved field set", Header(4, uint16_t(FrameKind::Post), 1)},
  };
  for (const Case& c : cases) {
    FrameParser p;
    // Only the header is fed. An answer of kInvalid rather than kNeedMore shows that the header
    // alone decides, before any payload memory or waiting is involved.
    p.Feed(c.header.data(), c.header.size());
    FrameHeader h;
    std::vector<uint8_t> payload;
    std::string why;
    EXPECT_EQ(p.Next(&h, &payload, &why), FrameParser::kInvalid) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

TEST(IpcFrame, TruncatedFrameIsOnlyPartial) {
  auto f = Writer().Put(uint64_t(1)).Put(uint64_t(2)).Frame(FrameKind::Send);
  FrameParser p;
  // One byte short of a whole frame: the parser must ask for more, and Partial tells that a frame
  // was cut off.
  p.Feed(f.data(), f.size() - 1);
  FrameHeader h;
  std::vector<uint8_t> payload;
  std::string why;
  EXPECT_EQ(p.Next(&h, &payload, &why), FrameParser::kNeedMore);
  EXPECT_TRUE(p.Partial());
}

TEST(IpcFrame, ReaderNeverReadsPastTheEnd) {
  Writer w;
  w.Put(uint32_t(3)).Bytes("abc", 3);
  auto bytes = w.Payload();
  // A length prefix that claims more than is there, and fields past the end.
  for (size_t n = 0; n < bytes.size(); ++n) {
    // The results of the reads are ignored on purpose: whichever one runs out first, ok() must
    // still be false after the last.
    Reader r(bytes.data(), n);
    r.Get<uint32_t>();
    r.Bytes();
    EXPECT_FALSE(r.ok()) << n;
  }
  // The prefix reads as 0x7fffffff in little-endian order, with a single byte behind it.
  std::vector<uint8_t> lying = {0xff, 0xff, 0xff, 0x7f, 'x'};
  Reader r(lying.data(), lying.size());
  EXPECT_TRUE(r.Bytes().empty());
  EXPECT_FALSE(r.ok());
  Reader limited(bytes.data(), bytes.size());
  limited.Get<uint32_t>();
  limited.Bytes(2);  // more than the caller allows
  EXPECT_FALSE(limited.ok());
}

// The filler 'x' leaves no stray NUL that could end an item name. The header is cut to size, so a
// block shorter than a header can be made. The name is copied only if its NUL fits too; a null
// item writes nothing, while "" writes just the NUL.
std::vector<uint8_t> Block(ULONG cb, USHORT offItem, USHORT offData, const char* item, size_t size) {
  std::vector<uint8_t> b(size, 'x');
  DDESTRUCT h{cb, DDE_FACK, DDEFMT_TEXT, offItem, offData};
  std::memcpy(b.data(), &h, std::min(sizeof h, size));
  if (item && offItem + std::strlen(item) < size) std::memcpy(b.data() + offItem, item, std::strlen(item) + 1);
  return b;
}

// The size field may count the data alone or the whole block: with 18 bytes and data at 13, both 5
// and 18 fit. In the item name case the name and its NUL fill bytes 12 to 16, which leaves 3 bytes
// of data from 17 up to 20. A name must start after the 12-byte header and end inside the block.
TEST(IpcFrame, DdeBlocksMustFitWhatArrived) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    bool fits;
  } cases[] = {
      {"data length", Block(5, 12, 13, "", 18), true},
      {"whole size", Block(18, 12, 13, "", 18), true},
      {"item name", Block(3, 12, 17, "item", 20), true},
      {"shorter than the header", Block(0, 12, 12, nullptr, 11), false},
      {"item name outside", Block(0, 40, 12, nullptr, 20), false},
      {"item name inside the header", Block(0, 4, 12, nullptr, 20), false},
      {"item name without its end", Block(0, 12, 12, nullptr, 20), false},
      {"data offset outside", Block(0, 12, 300, "", 20), false},
      {"size larger than the block", Block(4096, 12, 13, "", 20), false},
  };
  for (const Case& c : cases) EXPECT_EQ(DdeBlockFits(c.block.data(), c.block.size()), c.fits) << c.what;
}

}  // namespace
}  // namespace pm::ipc
