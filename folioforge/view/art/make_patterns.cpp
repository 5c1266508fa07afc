// Writes the program's pattern marks: two-tone 64 x 64 bitmaps, black on
// white, drawn in a chosen colour by the album. Four arrow kinds
// "arw<kind>_<variant>.bmp" and a ring with a pointer "maru_<variant>.bmp",
// each in sixteen directions (variant 1 points up, then clockwise in steps
// of 22.5 degrees).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {
const int N = 64;

struct Pt {
  double x, y;
};

bool Inside(const std::vector<Pt>& poly, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    if ((poly[i].y > y) != (poly[j].y > y) &&
        x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  }
  return in;
}

// Shapes pointing up, in a box of -1 .. 1.
std::vector<std::vector<Pt>> Arrow(int kind) {
  switch (kind) {
    case 1:  // broad arrow
      return {{{0, -0.95}, {0.7, -0.2}, {0.3, -0.2}, {0.3, 0.95}, {-0.3, 0.95}, {-0.3, -0.2}, {-0.7, -0.2}}};
    case 2:  // two heads
      return {{{0, -0.95}, {0.5, -0.4}, {0.15, -0.4}, {0.15, 0.4}, {0.5, 0.4}, {0, 0.95}, {-0.5, 0.4},
               {-0.15, 0.4}, {-0.15, -0.4}, {-0.5, -0.4}}};
    case 3:  // triangle
      return {{{0, -0.9}, {0.75, 0.8}, {-0.75, 0.8}}};
    default:  // slender arrow
      return {{{0, -0.95}, {0.45, -0.35}, {0.1, -0.35}, {0.1, 0.95}, {-0.1, 0.95}, {-0.1, -0.35}, {-0.45, -0.35}}};
  }
}

bool Ring(double x, double y, double angle) {
  double r = std::sqrt(x * x + y * y);
  if (r > 0.62 && r < 0.82) return true;
  // The pointer: a wedge outside the ring in the direction.
  double a = std::atan2(x, -y) - angle;
  while (a > M_PI) a -= 2 * M_PI;
  while (a < -M_PI) a += 2 * M_PI;
  return r >= 0.82 && r < 0.98 && std::fabs(a) < 0.25 * (0.98 - r) / 0.16;
}

void Put16(std::vector<uint8_t>& b, uint16_t v) { b.push_back(v & 0xFF), b.push_back(v >> 8); }
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}

bool Write(const std::string& path, const std::vector<bool>& black) {
  const int stride = ((N + 31) / 32) * 4;
  std::vector<uint8_t> b;
  b.push_back('B'), b.push_back('M');
  Put32(b, 14 + 40 + 8 + stride * N);
  Put32(b, 0);
  Put32(b, 14 + 40 + 8);
  Put32(b, 40);
  Put32(b, N);
  Put32(b, N);
  Put16(b, 1);
  Put16(b, 1);
  Put32(b, 0);
  Put32(b, stride * N);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 2);
  Put32(b, 2);
  Put32(b, 0x00000000);  // index 0 black
  Put32(b, 0x00FFFFFF);  // index 1 white
  for (int row = N - 1; row >= 0; --row) {
    std::vector<uint8_t> line(stride, 0);
    for (int x = 0; x < N; ++x)
      if (!black[row * N + x]) line[x / 8] |= (uint8_t)(0x80 >> (x % 8));
    b.insert(b.end(), line.begin(), line.end());
  }
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
  return fclose(f) == 0 && ok;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  for (int v = 0; v < 16; ++v) {
    const double angle = v * M_PI / 8;
    const double c = std::cos(angle), s = std::sin(angle);
    for (int kind = 0; kind < 5; ++kind) {
      std::vector<bool> black(N * N, false);
      for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
          double px = (x + 0.5) / N * 2 - 1, py = (y + 0.5) / N * 2 - 1;
          if (kind == 4) {
            black[y * N + x] = Ring(px, py, angle);
            continue;
          }
          // Turn the point back by the direction and test the upright shape.
          double ux = c * px + s * py, uy = -s * px + c * py;
          for (const auto& poly : Arrow(kind))
            if (Inside(poly, ux, uy)) black[y * N + x] = true;
        }
      char name[64];
      if (kind == 4)
        snprintf(name, sizeof name, "/maru_%d.bmp", v + 1);
      else
        snprintf(name, sizeof name, "/arw%d_%d.bmp", kind + 1, v + 1);
      if (!Write(dir + name, black)) {
        fprintf(stderr, "cannot write %s%s\n", dir.c_str(), name);
        return 1;
      }
    }
  }
  return 0;
}
