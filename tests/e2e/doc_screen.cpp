#include "doc_screen.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace doc_e2e {

namespace {

int Dist2(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift : {0, 8, 16}) {
    const int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
    sum += d * d;
  }
  return sum;
}

std::string Hex(uint32_t c) {
  char s[8];
  std::snprintf(s, sizeof s, "%06X", c & 0xFFFFFF);
  return s;
}

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// What a screen pixel may show for an image colour.
class ColourRule {
 public:
  ColourRule(const Picture& shot, const Picture& image, int exactRank) {
    std::unordered_map<uint32_t, int> count;
    for (uint32_t c : image.px) ++count[c];
    std::vector<std::pair<uint32_t, int>> ranked(count.begin(), count.end());
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
    for (size_t i = 0; i < ranked.size(); ++i)
      if (exactRank == 0 || int(i) < exactRank) exact_.insert(ranked[i].first);
    if (exactRank != 0) screen_.insert(shot.px.begin(), shot.px.end());
  }
  bool Exact(uint32_t c) const { return exact_.count(c) != 0; }
  bool Shows(uint32_t screen, uint32_t image) {
    if (Exact(image)) return screen == image;
    auto it = nearest_.find(image);
    if (it == nearest_.end()) {
      int best = INT_MAX;
      for (uint32_t s : screen_) best = std::min(best, Dist2(s, image));
      it = nearest_.emplace(image, best).first;
    }
    return Dist2(screen, image) <= it->second;
  }

 private:
  std::unordered_set<uint32_t> exact_;
  std::unordered_set<uint32_t> screen_;
  std::unordered_map<uint32_t, int> nearest_;
};

struct Mapping {
  const Picture& image;
  int num, den, ox, ob, shotHeight;
  // The image pixel (from the top) that screen pixel (sx, sy from the top) shows; false outside.
  bool Image(int sx, int sy, int* ix, int* iy) const {
    const int sb = shotHeight - 1 - sy;
    int x, b;
    if (den > 1) {
      x = (sx - ox) * den, b = (sb - ob) * den;
      if (sx - ox < 0 || sb - ob < 0 || sx - ox >= image.width / den || sb - ob >= image.height / den) return false;
    } else {
      x = FloorDiv(sx - ox, num), b = FloorDiv(sb - ob, num);
    }
    if (x < 0 || b < 0 || x >= image.width || b >= image.height) return false;
    *ix = x;
    *iy = image.height - 1 - b;
    return true;
  }
};

long long Key(int a, int b) { return (static_cast<long long>(a) << 32) ^ static_cast<unsigned>(b); }

// Votes for the view's origin: each screen pixel of a rare image colour names the origins that
// would put one of that colour's image pixels under it.
bool VoteOrigin(const Picture& shot, const Picture& image, const ViewCheck& check, const ColourRule& rule, int* ox,
                int* ob) {
  std::unordered_map<uint32_t, std::vector<std::pair<int, int>>> where;  // colour -> image x, bottom-up row
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint32_t c = image.at(x, y);
      if (rule.Exact(c)) where[c].emplace_back(x, image.height - 1 - y);
    }
  for (auto it = where.begin(); it != where.end();) it = it->second.size() > 64 ? where.erase(it) : std::next(it);
  std::unordered_map<long long, int> votes;
  const int n = check.zoomNum, d = check.zoomDen;
  for (int sy = 0; sy < shot.height; ++sy) {
    const int sb = shot.height - 1 - sy;
    for (int sx = 0; sx < shot.width; ++sx) {
      auto it = where.find(shot.at(sx, sy));
      if (it == where.end()) continue;
      for (auto [x, b] : it->second) {
        if (d > 1 && (x % d || b % d)) continue;
        ++votes[d > 1 ? Key(sx - x / d, sb - b / d) : Key(sx - x * n, sb - b * n)];
      }
    }
  }
  if (votes.empty()) return false;
  const auto best = std::max_element(votes.begin(), votes.end(), [](auto& a, auto& b) { return a.second < b.second; });
  const int bx = static_cast<int>(best->first >> 32), bb = static_cast<int>(static_cast<unsigned>(best->first));
  if (d > 1 || n == 1) {
    *ox = bx, *ob = bb;
    return true;
  }
  // At n/1 the votes spread over the n x n origins that keep the pixel inside its block: the
  // origin is the one under which the most pixels match.
  int bestScore = -1;
  for (int cx = bx - n + 1; cx <= bx; ++cx)
    for (int cb = bb - n + 1; cb <= bb; ++cb) {
      const Mapping m{image, n, 1, cx, cb, shot.height};
      int score = 0;
      for (int sy = 0; sy < shot.height; ++sy)
        for (int sx = 0; sx < shot.width; ++sx) {
          int ix, iy;
          if (m.Image(sx, sy, &ix, &iy) && shot.at(sx, sy) == image.at(ix, iy)) ++score;
        }
      if (score > bestScore) bestScore = score, *ox = cx, *ob = cb;
    }
  return true;
}

}  // namespace

std::string ViewFound::Describe() const {
  char s[200];
  std::snprintf(s, sizeof s, "view at %d,%d, visible %d,%d-%d,%d, image %d,%d-%d,%d", originX, originY, left, top, right,
                bottom, imageLeft, imageTop, imageRight, imageBottom);
  return found ? s : "no view";
}

ViewFound FindView(const Picture& shot, const Picture& image, const ViewCheck& check) {
  ViewFound r;
  ColourRule rule(shot, image, check.exactRank);
  int ox = 0, ob = 0;
  if (!VoteOrigin(shot, image, check, rule, &ox, &ob)) {
    r.problem = "none of the image's colours is on the screen";
    return r;
  }
  const Mapping m{image, check.zoomNum, check.zoomDen, ox, ob, shot.height};
  // The visible part: the bounding box of the screen pixels that show what the view maps there.
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (int sy = 0; sy < shot.height; ++sy)
    for (int sx = 0; sx < shot.width; ++sx) {
      int ix, iy;
      // Exactly shown colours only: the others may be shown by pixels that are not the view's.
      if (m.Image(sx, sy, &ix, &iy) && rule.Exact(image.at(ix, iy)) && shot.at(sx, sy) == image.at(ix, iy))
        left = std::min(left, sx), right = std::max(right, sx + 1), top = std::min(top, sy), bottom = std::max(bottom, sy + 1);
    }
  if (left == INT_MAX) {
    r.problem = "no pixel of the view matches";
    return r;
  }
  r.found = true;
  r.originX = ox, r.originY = shot.height - 1 - ob;
  r.left = left, r.top = top, r.right = right, r.bottom = bottom;
  m.Image(left, top, &r.imageLeft, &r.imageTop);
  m.Image(right - 1, bottom - 1, &r.imageRight, &r.imageBottom);
  int wrong = 0;
  for (int sy = top; sy < bottom; ++sy)
    for (int sx = left; sx < right; ++sx) {
      int ix, iy;
      const uint32_t s = shot.at(sx, sy);
      if (m.Image(sx, sy, &ix, &iy) && rule.Shows(s, image.at(ix, iy))) continue;
      if (wrong++ == 0) {
        const bool inside = m.Image(sx, sy, &ix, &iy);
        r.problem = "screen " + std::to_string(sx) + "," + std::to_string(sy) + " shows " + Hex(s) +
                    (inside ? ", image pixel " + std::to_string(ix) + "," + std::to_string(iy) + " is " + Hex(image.at(ix, iy))
                            : ", outside the view");
      }
    }
  if (wrong) r.problem += " (" + std::to_string(wrong) + " pixels wrong)";
  return r;
}

bool FindSystemMenuIcon(const Picture& shot, const ViewFound& view, uint32_t titleColour, uint32_t textColour, int* x,
                        int* y) {
  if (!view.found) return false;
  const int column = (view.left + view.right) / 2;
  auto inBar = [&](int sx, int sy) {
    const uint32_t c = shot.at(sx, sy);
    return c == titleColour || c == textColour;
  };
  // Up from the view to the bar; its lowest row there may hold a descender of the title text.
  int bottom = view.top - 1;
  while (bottom >= 0 && shot.at(column, bottom) != titleColour) --bottom;
  if (bottom < 0) return false;
  // Left along the bar, over the title text, to its end at the icon.
  int left = column;
  while (left > 0 && inBar(left - 1, bottom)) --left;
  while (shot.at(left, bottom) != titleColour) ++left;  // a light edge of the bar
  // The bar's height where no text is (a client may be of the text's colour).
  int top = bottom;
  while (top > 0 && shot.at(left, top - 1) == titleColour) --top;
  while (bottom + 1 < shot.height && shot.at(left, bottom + 1) == titleColour) ++bottom;
  const int side = bottom - top + 1;
  if (left < side) return false;
  *x = left - (side + 1) / 2;
  *y = (top + bottom) / 2;
  return true;
}

Picture ReadPpm(const std::string& path) {
  Picture p;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  // ImageMagick writes 16-bit samples unless told otherwise; their high bytes are the colour.
  if (!in || magic != "P6" || w <= 0 || h <= 0 || (max != 255 && max != 65535)) return p;
  in.get();
  const size_t sample = max == 255 ? 1 : 2;
  std::vector<unsigned char> bytes(size_t(w) * h * 3 * sample);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return p;
  p.width = w, p.height = h;
  p.px.resize(size_t(w) * h);
  for (size_t i = 0; i < p.px.size(); ++i) {
    const unsigned char* s = &bytes[3 * i * sample];
    p.px[i] = uint32_t(s[0]) << 16 | uint32_t(s[sample]) << 8 | s[2 * sample];
  }
  return p;
}

bool WritePpm(const Picture& picture, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
  for (uint32_t c : picture.px) {
    const char rgb[3] = {char(c >> 16), char(c >> 8), char(c)};
    out.write(rgb, 3);
  }
  return static_cast<bool>(out);
}

}  // namespace doc_e2e
