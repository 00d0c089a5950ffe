// The system pointers and icons, drawn here at 32 x 32: pointers in black and white with an outline
// that keeps them visible on any background, icons in the 16 default colours.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "input.h"

namespace pm::win {
namespace {

// Pels run from 0 to 31 on both axes, which puts the centre at 15.5, between two pels.
constexpr int kSize = 32;
// Colours are 0xAARRGGBB. kClear is zero, which Outline tests for, and the others have the full
// top byte that PointerPelAt takes as opaque.
constexpr uint32_t kClear = 0, kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u,
                   kBlue = 0xFF0000FFu, kYellow = 0xFFFFFF00u, kDarkBlue = 0xFF000080u, kPale = 0xFFCCCCCCu,
                   kGray = 0xFF808080u, kDarkYellow = 0xFF808000u, kDarkGreen = 0xFF008000u;

// A canvas with rows from the top; Image() turns it bottom row first.
struct Canvas {
  uint32_t px[kSize][kSize] = {};

  // Pels off the canvas are dropped, so shapes may run over its edge.
  void Set(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < kSize && y < kSize) px[y][x] = c;
  }
  void Rect(int x0, int y0, int x1, int y1, uint32_t c) {  // inclusive
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, c);
  }
  void Frame(int x0, int y0, int x1, int y1, uint32_t c) {
    Rect(x0, y0, x1, y0, c), Rect(x0, y1, x1, y1, c), Rect(x0, y0, x0, y1, c), Rect(x1, y0, x1, y1, c);
  }
  // Pels whose centre lies within half a width of the segment.
  void Line(double x0, double y0, double x1, double y1, double width, uint32_t c) {
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // t is the place of the nearest point on the segment, from 0 at its start to 1 at its end.
        // The clamp gives rounded ends, and a segment of no length becomes a dot instead of
        // dividing by zero.
        double t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0) : 0.0;
        double ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
        // Squares are compared to avoid a root. For width 3 the limit is 2.25: a pel 1 away is
        // set, one 2 away (4) is not, so a horizontal line on a whole row is three pels thick.
        if (ex * ex + ey * ey <= width * width / 4) Set(x, y, c);
      }
  }
  // With the centre at 15.5 the disc is symmetric on the canvas: radius 12 reaches from pel 4 to
  // pel 27.
  void Disc(double cx, double cy, double r, uint32_t c) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Set(x, y, c);
  }
  // A convex polygon, pels with their centre inside.
  void Poly(std::initializer_list<std::pair<double, double>> pts, uint32_t c) {
    const auto* p = pts.begin();
    const size_t n = pts.size();
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        int sign = 0;
        bool inside = true;
        for (size_t i = 0; i < n && inside; ++i) {
          auto [ax, ay] = p[i];
          auto [bx, by] = p[(i + 1) % n];
          // The sign tells on which side of the edge the pel lies; inside, it is the same for
          // every edge, whichever way the points run round. For (0,0), (4,0), (4,4) the pel (3,1)
          // gives 4, 4, 8 and is inside, while (1,3) gives 12, 12, -8 and is not. Zero, on the
          // edge's line, rules nothing out.
          double cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
          int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
          if (s && sign && s != sign) inside = false;
          if (s) sign = s;
        }
        if (inside) Set(x, y, c);
      }
  }
  // Surrounds every opaque pel with an outline pel of colour c where the canvas is clear.
  void Outline(uint32_t c) {
    // Neighbours are read from the copy, so outline pels set in this pass do not count as part of
    // the shape.
    Canvas copy = *this;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        if (copy.px[y][x]) continue;
        bool near = false;
        // k walks the 3 by 3 block around the pel: 0 is (-1, -1), 5 is (+1, 0).
        for (int k = 0; k < 9 && !near; ++k) {
          int nx = x + k % 3 - 1, ny = y + k / 3 - 1;
          // Pels already of colour c do not count, so outlining a second time does not thicken the
          // first outline. SPTR_MOVE depends on this.
          near = nx >= 0 && ny >= 0 && nx < kSize && ny < kSize && copy.px[ny][nx] && copy.px[ny][nx] != c;
        }
        if (near) px[y][x] = c;
      }
  }
  // An arrow head at (x, y) pointing along (dx, dy), and its shaft back to (fromX, fromY).
  void Arrow(double fromX, double fromY, double x, double y, uint32_t c) {
    // The two points must differ, as the direction is divided by its length.
    double dx = x - fromX, dy = y - fromY, len = std::sqrt(dx * dx + dy * dy);
    dx /= len, dy /= len;
    const double head = 5;
    Line(fromX, fromY, x - dx * head, y - dy * head, 2, c);
    // The tip lies one pel past the point, and the base corners 5 back and 5 to either side. From
    // (15.5, 15.5) to (29, 15.5) the head is (30, 15.5), (24, 10.5), (24, 20.5), and the shaft
    // ends at x 24.
    Poly({{x + dx, y + dy}, {x - dx * head + dy * head, y - dy * head - dx * head}, {x - dx * head - dy * head, y - dy * head + dx * head}},
         c);
  }
};

// B is black, W white and a dot clear. The tip is the first character of the first row, which is
// why Draw returns (0, 0) as the hot spot.
const char* const kArrowArt[] = {
    "B...........", "BB..........", "BWB.........", "BWWB........", "BWWWB.......", "BWWWWB......",
    "BWWWWWB.....", "BWWWWWWB....", "BWWWWWWWB...", "BWWWWWWWWB..", "BWWWWWBBBBB.", "BWWBWWB.....",
    "BWB.BWWB....", "BB..BWWB....", "B....BWWB...", ".....BWWB...", "......BB....",
};

void DrawArrowPointer(Canvas& c) {
  for (int r = 0; r < int(sizeof kArrowArt / sizeof kArrowArt[0]); ++r)
    for (int x = 0; kArrowArt[r][x]; ++x)
      if (kArrowArt[r][x] != '.') c.Set(x, r, kArrowArt[r][x] == 'B' ? kBlack : kWhite);
}

void DrawDocument(Canvas& c, int x0, int y0, int x1, int y1) {
  // The body leaves out a 6-pel triangle at the top right for the folded corner. It is filled
  // first so that the edges and the fold lie over it.
  c.Poly({{x0, y0}, {x1 - 6, y0}, {x1, y0 + 6}, {x1, y1}, {x0, y1}}, kWhite);
  c.Line(x0, y0, x1 - 6, y0, 1, kBlack), c.Line(x1 - 6, y0, x1, y0 + 6, 1, kBlack);
  c.Line(x1, y0 + 6, x1, y1, 1, kBlack), c.Line(x0, y1, x1, y1, 1, kBlack), c.Line(x0, y0, x0, y1, 1, kBlack);
  c.Line(x1 - 6, y0, x1 - 6, y0 + 6, 1, kBlack), c.Line(x1 - 6, y0 + 6, x1, y0 + 6, 1, kBlack);
  // Lines of text on every third row, short of the bottom edge: with y from 2 to 29 they fall on
  // rows 12, 15, 18, 21 and 24.
  for (int y = y0 + 10; y < y1 - 2; y += 3) c.Rect(x0 + 3, y, x1 - 3, y, kGray);
}

// A two-headed arrow through the centre, its heads at the centre plus and minus (dx, dy).
void SizeArrows(Canvas& c, double dx, double dy) {
  const double m = 15.5;
  c.Arrow(m, m, m + dx, m + dy, kBlack), c.Arrow(m, m, m - dx, m - dy, kBlack);
  c.Outline(kWhite);
}

// Fills c with system pointer sptr and returns its hot spot (canvas coordinates).
std::pair<int, int> Draw(ULONG sptr, Canvas& c) {
  // Later shapes cover earlier ones, so the order within a case matters, and Outline comes after
  // all black parts of a shape.
  switch (sptr) {
    case SPTR_TEXT:  // an I-beam
      c.Rect(15, 6, 16, 25, kBlack);
      c.Rect(11, 5, 14, 6, kBlack), c.Rect(17, 5, 20, 6, kBlack);
      c.Rect(11, 25, 14, 26, kBlack), c.Rect(17, 25, 20, 26, kBlack);
      c.Outline(kWhite);
      return {15, 16};
    case SPTR_WAIT:  // an hourglass
      c.Rect(8, 3, 23, 5, kBlack), c.Rect(8, 26, 23, 28, kBlack);
      c.Poly({{9, 6}, {22, 6}, {16.5, 15.5}, {15.5, 15.5}}, kBlack);
      c.Poly({{15.5, 15.5}, {16.5, 15.5}, {22, 25}, {9, 25}}, kBlack);
      c.Poly({{11, 7}, {20, 7}, {16, 13}, {15, 13}}, kWhite);
      c.Poly({{15, 20}, {16, 20}, {20, 24}, {11, 24}}, kDarkYellow);
      c.Outline(kWhite);
      return {15, 15};
    case SPTR_MOVE:
    // The second pair of arrows is drawn over the white outline of the first where they cross, so
    // the centre stays black.
    case SPTR_SIZE: SizeArrows(c, 0, 13.5), SizeArrows(c, 13.5, 0); return {15, 15};
    // y grows downwards on the canvas, so equal signs point to the lower right and upper left; a
    // negative dy gives the other diagonal.
    case SPTR_SIZENWSE: SizeArrows(c, 10.5, 10.5); return {15, 15};
    case SPTR_SIZENESW: SizeArrows(c, 10.5, -10.5); return {15, 15};
    case SPTR_SIZEWE: SizeArrows(c, 13.5, 0); return {15, 15};
    case SPTR_SIZENS: SizeArrows(c, 0, 13.5); return {15, 15};
    case SPTR_ILLEGAL:  // a barred circle
      c.Disc(15.5, 15.5, 12, kBlack);
      // Painting with kClear cuts the disc open into a ring, so Outline later edges its inner side
      // too.
      c.Disc(15.5, 15.5, 8.5, kClear);
      c.Line(8, 8, 23, 23, 4, kBlack);
      c.Outline(kWhite);
      return {15, 15};
    case SPTR_APPICON:
    case SPTR_PROGRAM:  // a window with its title bar
      c.Rect(2, 4, 29, 27, kWhite);
      c.Frame(2, 4, 29, 27, kBlack);
      c.Rect(3, 5, 28, 9, kDarkBlue);
      c.Rect(24, 6, 26, 8, kPale);
      if (sptr == SPTR_PROGRAM) c.Rect(6, 14, 25, 15, kGray), c.Rect(6, 19, 20, 20, kGray);
      return {15, 15};
    case SPTR_ICONINFORMATION:  // "i" in a blue disc
      c.Disc(15.5, 15.5, 14, kBlack);
      // One less in radius than the black disc beneath, which leaves a black rim.
      c.Disc(15.5, 15.5, 13, kBlue);
      c.Disc(15.5, 8.5, 2.2, kWhite);
      c.Rect(13, 13, 17, 24, kWhite), c.Rect(12, 13, 13, 14, kWhite), c.Rect(12, 23, 19, 24, kWhite);
      return {15, 15};
    case SPTR_ICONQUESTION:  // "?" in a green disc
      c.Disc(15.5, 15.5, 14, kBlack);
      c.Disc(15.5, 15.5, 13, kDarkGreen);
      c.Line(11, 9, 13, 6, 3, kWhite), c.Line(13, 6, 18, 6, 3, kWhite), c.Line(18, 6, 20, 9, 3, kWhite);
      c.Line(20, 9, 20, 11, 3, kWhite), c.Line(20, 11, 15.5, 15, 3, kWhite), c.Line(15.5, 15, 15.5, 18, 3, kWhite);
      c.Disc(15.5, 23, 2, kWhite);
      return {15, 15};
    case SPTR_ICONERROR:  // a red stop sign with a white bar
      c.Poly({{10, 1}, {21, 1}, {30, 10}, {30, 21}, {21, 30}, {10, 30}, {1, 21}, {1, 10}}, kBlack);
      c.Poly({{10.5, 2}, {20.5, 2}, {29, 10.5}, {29, 20.5}, {20.5, 29}, {10.5, 29}, {2, 20.5}, {2, 10.5}}, kRed);
      c.Rect(7, 13, 24, 18, kWhite);
      return {15, 15};
    case SPTR_ICONWARNING:  // "!" in a yellow triangle
      c.Poly({{15.5, 1}, {31, 29}, {0, 29}}, kBlack);
      c.Poly({{15.5, 3.5}, {29, 28}, {2, 28}}, kYellow);
      c.Poly({{14, 10}, {17, 10}, {16.5, 20}, {14.5, 20}}, kBlack);
      c.Disc(15.5, 24, 1.8, kBlack);
      return {15, 15};
    case SPTR_FILE:
      DrawDocument(c, 6, 2, 25, 29);
      return {15, 15};
    case SPTR_MULTFILE:
      // The rear document goes first; the front one covers part of it.
      DrawDocument(c, 10, 1, 29, 24);
      DrawDocument(c, 3, 7, 22, 30);
      return {15, 15};
    case SPTR_FOLDER:
      c.Poly({{2, 7}, {11, 7}, {13, 10}, {13, 11}, {2, 11}}, kDarkYellow);
      c.Rect(2, 10, 29, 27, kDarkYellow);
      // Starts at row 13, so rows 11 and 12 stay dark as the folder's upper edge.
      c.Rect(3, 13, 28, 26, kYellow);
      c.Frame(2, 10, 29, 27, kBlack);
      c.Line(2, 7, 11, 7, 1, kBlack), c.Line(11, 7, 13, 10, 1, kBlack), c.Line(2, 7, 2, 10, 1, kBlack);
      return {15, 15};
    // Any pointer without a drawing of its own gets the arrow.
    default:
      DrawArrowPointer(c);
      return {0, 0};
  }
}

}  // namespace

void DrawSystemPointer(ULONG sptr, PointerImage& out) {
  Canvas c;
  auto [hx, hy] = Draw(sptr, c);
  out.cx = out.cy = kSize;
  out.xHotspot = hx;
  // The image is stored bottom row first, so the hot spot is turned over like the rows: the
  // arrow's canvas row 0 becomes 31, the I-beam's 16 becomes 15.
  out.yHotspot = kSize - 1 - hy;
  out.systemId = sptr;
  out.argb.assign(size_t(kSize) * kSize, 0);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) out.argb[size_t(kSize - 1 - y) * kSize + size_t(x)] = c.px[y][x];
}

bool HasInvertingPels(const PointerImage& img) {
  for (uint32_t v : img.argb)
    if (InvertsPel(v)) return true;
  return false;
}

PointerPel PointerPelAt(const PointerImage& img, LONG hx, LONG hy, LONG x, LONG y, uint32_t* rgb) {
  // (hx, hy) is where the hot spot stands, so the image's lower left corner is that less the hot
  // spot's offset. With an offset of 15 at x 100 the image starts at 85, and x 90 reads column 5.
  const LONG px = x - (hx - img.xHotspot), py = y - (hy - img.yHotspot);
  // An image with fewer pels than its size calls for shows the screen everywhere instead of being
  // read past its end.
  if (px < 0 || py < 0 || px >= img.cx || py >= img.cy || img.argb.size() < size_t(img.cx) * size_t(img.cy))
    return PointerPel::Screen;
  const uint32_t v = img.argb[size_t(py) * size_t(img.cx) + size_t(px)];
  // Any alpha above zero counts as opaque; nothing is blended. rgb is written only in this case.
  if (v >> 24) {
    *rgb = v & 0xFFFFFF;
    return PointerPel::Colour;
  }
  return InvertsPel(v) ? PointerPel::Invert : PointerPel::Screen;
}

}  // namespace pm::win
