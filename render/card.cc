// Card rasterising: the rounded-box distance, row gradient, border ring and drop
// shadow of a card, in a straight-alpha and an opaque variant, plus the card cache.
// Compositing onto a drawable lives in card_draw.cc.
#include "render/card.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr std::size_t kCardCacheMax = 1024;  // the insertion after 1025 entries empties it
constexpr std::uint64_t kFnvBasis = 0x14650fb0739d0383ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

std::uint32_t pack_rgb(const Srgb& c) {
  return static_cast<std::uint32_t>(c.r & 255) << 16 | static_cast<std::uint32_t>(c.g & 255) << 8 |
         static_cast<std::uint32_t>(c.b & 255);
}

// std::lround for the values a channel takes; exact, without the library call.
// NOTE: v - trunc(v) is exact, so the half-way test is the library's own. Values far
// from any colour go to std::lround, whose result `long` may not hold on Windows.
long round_half_away(double v) {
  if (!(std::fabs(v) < 1073741824.0)) return std::lround(v);
  const long t = static_cast<long>(v);
  const double frac = v - static_cast<double>(t);
  return frac >= 0.5 ? t + 1 : frac <= -0.5 ? t - 1 : t;
}

int round_channel(double v) {
  return static_cast<int>(round_half_away(v));
}

bool same_colour(const Srgb& a, const Srgb& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// One axis of the rounded-box distance for the pixel centre `p`: |p - size/2| minus
// the straight part's half length. Depends on one coordinate only, so it is computed
// once per column and once per row.
double axis_term(double p, double size, double radius) {
  return std::fabs(p - size / 2) - (size / 2 - radius);
}

// Signed distance of a pixel centre to the rounded box from its two axis terms;
// negative inside.
double box_distance(double qx, double qy, double radius) {
  const double ox = std::max(qx, 0.0);
  const double oy = std::max(qy, 0.0);
  // NOTE: with one term 0 the root is the other term exactly, so it is skipped.
  const double len = ox == 0 ? oy : oy == 0 ? ox : std::sqrt(ox * ox + oy * oy);
  return len + std::min(std::max(qx, qy), 0.0) - radius;
}

// Everything the two variants share about one pixel that is not in the interior.
struct EdgePixel {
  double coverage;  // 0..1, how much of the pixel the card covers
  double shadow;    // 0..shadow_alpha
  Srgb colour;      // row colour with the border ring blended in
};

// The pixel from its card distance `d` and shadow distance `ds` (unused without a
// shadow): the output of both variants depends on nothing else but the row colour.
EdgePixel edge_pixel(const xf::CardSpec& spec, double d, double ds, const Srgb& row) {
  EdgePixel e{std::clamp(0.5 - d, 0.0, 1.0), 0.0, row};
  if (spec.shadow_alpha > 0) {
    const double u = 0.5 - ds / std::max(spec.shadow_blur, 1);
    const double smooth = u <= 0 ? 0.0 : u >= 1 ? 1.0 : u * u * (3 - 2 * u);
    e.shadow = spec.shadow_alpha * smooth;
  }
  if (spec.border_width > 0 && d > -spec.border_width) {
    const double k = std::clamp((d + spec.border_width) / spec.border_width, 0.0, 1.0);
    e.colour.r = round_channel(row.r + (spec.border.r - row.r) * k);
    e.colour.g = round_channel(row.g + (spec.border.g - row.g) * k);
    e.colour.b = round_channel(row.b + (spec.border.b - row.b) * k);
  }
  return e;
}

Srgb row_colour(const xf::CardSpec& spec, int y) {
  if (y < 0) return spec.top;
  if (y >= spec.h) return spec.bottom;
  const double t = spec.h < 2 ? 0.0 : std::clamp(double(y) / (spec.h - 1), 0.0, 1.0);
  return Srgb{round_channel(spec.top.r + (spec.bottom.r - spec.top.r) * t),
              round_channel(spec.top.g + (spec.bottom.g - spec.top.g) * t),
              round_channel(spec.top.b + (spec.bottom.b - spec.top.b) * t)};
}

// What a column remembers of its last pixel outside the card: with no coverage the
// pixel depends on the shadow distance alone, which repeats down the card's sides.
struct ColumnMemo {
  double ds = 0;
  std::uint32_t value = 0;
  bool known = false;
};

// Walks every pixel of the card image: `interior(row)` for the shortcut pixels,
// `edge(e)` for the rest. Sets the image size.
// The card is symmetric about its vertical centre line (the column terms of x and
// w - 1 - x are equal), so the left half is computed and mirrored. Within a row a
// pixel whose two distances equal its left neighbour's takes its value, and so does
// an uncovered pixel whose shadow distance equals the one last seen in its column.
template <typename Interior, typename Edge>
std::vector<std::uint32_t> rasterise(const xf::CardSpec& spec, int& width, int& height,
                                     Interior interior, Edge edge) {
  const int margin = xf::card_margin(spec);
  width = std::max(spec.w, 0) + 2 * margin;
  height = std::max(spec.h, 0) + 2 * margin;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
  // NOTE: a negative width leaves the card off centre in its image; no mirroring then.
  const int half = spec.w >= 0 ? (width + 1) / 2 : width;
  const double w = spec.w;
  const double h = spec.h;
  const double radius = spec.radius;
  const int bw = spec.border_width;
  const bool shadow = spec.shadow_alpha > 0;

  std::vector<double> qx(static_cast<std::size_t>(half));
  std::vector<char> inner_col(static_cast<std::size_t>(half));
  std::vector<ColumnMemo> memo(static_cast<std::size_t>(half));
  for (int col = 0; col < half; ++col) {
    const int x = col - margin;
    qx[col] = axis_term(x + 0.5, w, radius);
    inner_col[col] =
        spec.radius < x && x < spec.w - spec.radius - 1 && bw < x && x < spec.w - bw - 1;
  }

  for (int row = 0; row < height; ++row) {
    const int y = row - margin;
    const Srgb rc = row_colour(spec, y);
    const double py = y + 0.5;
    const double qy = axis_term(py, h, radius);
    const double qys = shadow ? axis_term(py - spec.shadow_offset, h, radius) : 0.0;
    const bool inner_row = bw < y && y < spec.h - bw - 1;
    const std::uint32_t inner_value = interior(rc);
    std::uint32_t* out = &pixels[static_cast<std::size_t>(row) * width];
    bool have_left = false;
    double left_d = 0;
    double left_ds = 0;
    std::uint32_t left_value = 0;
    for (int col = 0; col < half; ++col) {
      std::uint32_t value = inner_value;
      if (!(inner_row && inner_col[col])) {
        const double d = box_distance(qx[col], qy, radius);
        const double ds = shadow ? box_distance(qx[col], qys, radius) : 0.0;
        const bool uncovered = std::clamp(0.5 - d, 0.0, 1.0) <= 0;
        ColumnMemo& m = memo[col];
        if (have_left && d == left_d && ds == left_ds) {
          value = left_value;
        } else if (uncovered && m.known && m.ds == ds) {
          value = m.value;
        } else {
          value = edge(edge_pixel(spec, d, ds, rc));
        }
        if (uncovered) m = ColumnMemo{ds, value, true};
        have_left = true;
        left_d = d;
        left_ds = ds;
        left_value = value;
      } else {
        have_left = false;
      }
      out[col] = value;
      out[width - 1 - col] = value;
    }
  }
  return pixels;
}

}  // namespace

namespace xf {

CardKey CardKey::from(const CardSpec& s) {
  CardKey k;
  k.w = s.w;
  k.h = s.h;
  k.radius = s.radius;
  k.border_width = s.border_width;
  k.shadow_offset = s.shadow_offset;
  k.shadow_blur = s.shadow_blur;
  k.shadow_alpha = s.shadow_alpha;
  k.top = s.top;
  k.bottom = s.bottom;
  k.border = s.border;
  k.bg = s.bg;
  return k;
}

bool CardKey::operator==(const CardKey& o) const {
  return w == o.w && h == o.h && radius == o.radius && border_width == o.border_width &&
         shadow_offset == o.shadow_offset && shadow_blur == o.shadow_blur &&
         shadow_alpha == o.shadow_alpha && same_colour(top, o.top) &&
         same_colour(bottom, o.bottom) && same_colour(border, o.border) && same_colour(bg, o.bg);
}

std::size_t CardKeyHash::operator()(const CardKey& k) const {
  std::uint64_t h = kFnvBasis;
  for (int v : {k.w, k.h, k.radius, k.border_width, k.shadow_offset, k.shadow_blur}) {
    h ^= static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
    h *= kFnvPrime;
  }
  // 0 and -0 compare equal, so neither enters the hash.
  if (k.shadow_alpha != 0) h ^= std::hash<double>{}(k.shadow_alpha);
  for (const Srgb* c : {&k.top, &k.bottom, &k.border, &k.bg}) {
    h *= kFnvPrime;
    h ^= pack_rgb(*c);
  }
  h *= kFnvPrime;
  return static_cast<std::size_t>(h);
}

std::unordered_map<CardKey, CachedCard, CardKeyHash>& card_cache() {
  static std::unordered_map<CardKey, CachedCard, CardKeyHash> cache;
  return cache;
}

int card_margin(const CardSpec& spec) {
  // NOTE: a negative blur could make the margin negative; the image never shrinks
  // below the card.
  if (spec.shadow_alpha > 0)
    return std::max(std::abs(spec.shadow_offset) + spec.shadow_blur + 2, 0);
  return 2;
}

const CachedCard& card_cached(const CardSpec& spec) {
  auto& cache = card_cache();
  const CardKey key = CardKey::from(spec);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  CachedCard card;
  card.pixels = render_card_rgba(spec, card.width, card.height);
  card.margin = card_margin(spec);
  if (cache.size() > kCardCacheMax) cache.clear();
  return cache.emplace(key, std::move(card)).first->second;
}

std::vector<std::uint32_t> render_card_rgba(const CardSpec& spec, int& width, int& height) {
  auto interior = [](const Srgb& rc) { return 0xff000000u | pack_rgb(rc); };
  auto edge = [](const EdgePixel& e) -> std::uint32_t {
    if (e.coverage <= 0) {
      if (e.shadow <= 0) return 0;
      return static_cast<std::uint32_t>(round_half_away(255 * e.shadow)) << 24;
    }
    // The card over its black shadow, straight alpha.
    const double a = e.shadow * (1 - e.coverage) + e.coverage;
    const double f = e.coverage / a;
    const Srgb c{round_channel(e.colour.r * f), round_channel(e.colour.g * f),
                 round_channel(e.colour.b * f)};
    return static_cast<std::uint32_t>(round_half_away(255 * a)) << 24 | pack_rgb(c);
  };
  return rasterise(spec, width, height, interior, edge);
}

std::vector<std::uint32_t> render_card(const CardSpec& spec, int& width, int& height) {
  auto interior = [](const Srgb& rc) { return pack_rgb(rc); };
  auto edge = [&spec](const EdgePixel& e) -> std::uint32_t {
    const Srgb& bg = spec.bg;
    const Srgb shadowed{round_channel(bg.r - bg.r * e.shadow),
                        round_channel(bg.g - bg.g * e.shadow),
                        round_channel(bg.b - bg.b * e.shadow)};
    if (e.coverage <= 0) return pack_rgb(shadowed);
    const double c = e.coverage;
    return pack_rgb(Srgb{round_channel(shadowed.r + (e.colour.r - shadowed.r) * c),
                         round_channel(shadowed.g + (e.colour.g - shadowed.g) * c),
                         round_channel(shadowed.b + (e.colour.b - shadowed.b) * c)});
  };
  return rasterise(spec, width, height, interior, edge);
}

}  // namespace xf
