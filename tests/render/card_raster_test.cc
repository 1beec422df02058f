// Card rasterising without a display: row colours, the rounded edge, the border ring,
// the shadow, the margin rule, and the card cache with its key hash.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "render/card.h"

namespace {

constexpr Srgb kTop{200, 10, 50};
constexpr Srgb kBottom{20, 100, 240};
constexpr Srgb kBorder{255, 255, 0};

// A 40 x 20 card, radius 6, one-pixel ring, no shadow (margin 2).
xf::CardSpec plain_spec() {
  xf::CardSpec s;
  s.w = 40;
  s.h = 20;
  s.radius = 6;
  s.border_width = 1;
  s.top = kTop;
  s.bottom = kBottom;
  s.border = kBorder;
  s.bg = Srgb{30, 60, 90};
  return s;
}

xf::CardSpec shadow_spec() {
  xf::CardSpec s = plain_spec();
  s.shadow_offset = 6;
  s.shadow_blur = 16;
  s.shadow_alpha = 0.45;
  return s;
}

struct Image {
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  int margin = 0;
  // Pixel at card coordinates (x, y).
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<size_t>(y + margin) * width + (x + margin)];
  }
};

Image rgba(const xf::CardSpec& spec) {
  Image img;
  img.pixels = xf::render_card_rgba(spec, img.width, img.height);
  img.margin = xf::card_margin(spec);
  return img;
}

Image opaque(const xf::CardSpec& spec) {
  Image img;
  img.pixels = xf::render_card(spec, img.width, img.height);
  img.margin = xf::card_margin(spec);
  return img;
}

std::uint32_t rgb(Srgb c) {
  return std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
}

Srgb row_expected(int y, int h) {
  const double t = double(y) / (h - 1);
  return Srgb{int(std::lround(kTop.r + (kBottom.r - kTop.r) * t)),
              int(std::lround(kTop.g + (kBottom.g - kTop.g) * t)),
              int(std::lround(kTop.b + (kBottom.b - kTop.b) * t))};
}

TEST(CardRender, InteriorPixelIsItsRowColour) {
  const xf::CardSpec spec = plain_spec();
  const Image a = rgba(spec);
  const Image o = opaque(spec);
  const struct { int x, y; } kPoints[] = {{20, 10}, {8, 2}, {31, 17}, {3, 9}};
  for (const auto& p : kPoints) {
    SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
    EXPECT_EQ(a.at(p.x, p.y), 0xff000000u | rgb(row_expected(p.y, spec.h)));
    EXPECT_EQ(o.at(p.x, p.y), rgb(row_expected(p.y, spec.h)));
  }
}

TEST(CardRender, FirstAndLastRowsTakeTopAndBottom) {
  xf::CardSpec spec = plain_spec();
  spec.border_width = 0;
  const Image a = rgba(spec);
  EXPECT_EQ(a.at(20, 0), 0xff000000u | rgb(kTop));
  EXPECT_EQ(a.at(20, spec.h - 1), 0xff000000u | rgb(kBottom));
  // The opaque variant paints the margin rows over bg, and its card rows the same way.
  const Image o = opaque(spec);
  EXPECT_EQ(o.at(20, 0), rgb(kTop));
  EXPECT_EQ(o.at(20, spec.h - 1), rgb(kBottom));
  EXPECT_EQ(o.at(20, -2), rgb(spec.bg));
}

TEST(CardRender, CornerOutsideRadiusIsTransparentOrShadowed) {
  const Image plain = rgba(plain_spec());
  EXPECT_EQ(plain.at(0, 0), 0u);
  EXPECT_EQ(plain.at(-2, -2), 0u);

  const Image shadowed = rgba(shadow_spec());
  const std::uint32_t p = shadowed.at(0, 0);
  EXPECT_EQ(p & 0xffffffu, 0u) << "shadow is black";
  EXPECT_GT(p >> 24, 0u);
  EXPECT_LT(p >> 24, 115u) << "never past 255 x shadow_alpha";
  // Below the card the shadow is stronger than above it.
  EXPECT_GT(shadowed.at(20, 21) >> 24, shadowed.at(20, -2) >> 24);

  // Opaque: the corner is the background darkened by the same shadow.
  const Image o = opaque(shadow_spec());
  const double s = (p >> 24) / 255.0;
  EXPECT_NEAR(double(o.at(0, 0) & 255), 90 - 90 * s, 1.0);
  EXPECT_EQ(opaque(plain_spec()).at(0, 0), rgb(plain_spec().bg));
}

TEST(CardRender, BorderRingReachesBorderColourAtTheEdge) {
  const Image a = rgba(plain_spec());
  // (1, 1) lies just outside the corner arc's inner side: partly covered, full border.
  const std::uint32_t corner = a.at(1, 1);
  EXPECT_EQ(corner & 0xffffffu, rgb(kBorder));
  EXPECT_GT(corner >> 24, 0u);
  EXPECT_LT(corner >> 24, 255u);
  // The top edge pixel is half a pixel inside: half way from the top colour to the border.
  const Srgb half{int(std::lround(kTop.r + (kBorder.r - kTop.r) * 0.5)),
                  int(std::lround(kTop.g + (kBorder.g - kTop.g) * 0.5)),
                  int(std::lround(kTop.b + (kBorder.b - kTop.b) * 0.5))};
  EXPECT_EQ(a.at(20, 0), 0xff000000u | rgb(half));
  // Two pixels in, the ring has faded out.
  EXPECT_EQ(a.at(2, 10), 0xff000000u | rgb(row_expected(10, 20)));
}

TEST(CardRender, MarginRule) {
  const struct {
    int w, h, offset, blur;
    double alpha;
    int margin;
  } kCases[] = {
      {40, 20, 6, 16, 0.0, 2},  {40, 20, 6, 16, 0.45, 24},  {40, 20, -6, 16, 0.45, 24},
      {40, 20, 3, 4, 0.18, 9},  {150, 34, 6, 16, 0.45, 24}, {3, 3, 0, 0, 0.1, 2},
      {10, 10, 6, 16, -0.5, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " off " << c.offset << " blur "
                                    << c.blur << " alpha " << c.alpha);
    xf::CardSpec spec = plain_spec();
    spec.w = c.w;
    spec.h = c.h;
    spec.shadow_offset = c.offset;
    spec.shadow_blur = c.blur;
    spec.shadow_alpha = c.alpha;
    EXPECT_EQ(xf::card_margin(spec), c.margin);
    int w = 0, h = 0;
    const auto px = xf::render_card_rgba(spec, w, h);
    EXPECT_EQ(w, c.w + 2 * c.margin);
    EXPECT_EQ(h, c.h + 2 * c.margin);
    EXPECT_EQ(px.size(), size_t(w) * h);
  }
}

TEST(CardCache, EqualSpecsHitAndTheInsertionAfter1025Empties) {
  auto& cache = xf::card_cache();
  cache.clear();
  const xf::CachedCard& first = xf::card_cached(shadow_spec());
  EXPECT_EQ(first.width, 40 + 48);
  EXPECT_EQ(first.margin, 24);
  EXPECT_EQ(&xf::card_cached(shadow_spec()), &first);
  EXPECT_EQ(cache.size(), 1u);

  xf::CardSpec small = plain_spec();
  small.w = small.h = 4;
  for (int i = 1; i < 1025; ++i) {
    small.top = Srgb{i % 256, i / 256, 0};
    xf::card_cached(small);
  }
  ASSERT_EQ(cache.size(), 1025u);
  EXPECT_EQ(cache.count(xf::CardKey::from(shadow_spec())), 1u);
  small.top = Srgb{0, 0, 77};
  xf::card_cached(small);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.count(xf::CardKey::from(small)), 1u);
  cache.clear();
}

TEST(CardCache, HashAgreesWithEquality) {
  const xf::CardKey base = xf::CardKey::from(shadow_spec());
  const xf::CardKeyHash hash;
  // One change per field.
  void (*const kChanges[])(xf::CardKey&) = {
      [](xf::CardKey& k) { k.w += 1; },
      [](xf::CardKey& k) { k.h += 1; },
      [](xf::CardKey& k) { k.radius += 1; },
      [](xf::CardKey& k) { k.border_width += 1; },
      [](xf::CardKey& k) { k.shadow_offset = -k.shadow_offset; },
      [](xf::CardKey& k) { k.shadow_blur += 1; },
      [](xf::CardKey& k) { k.shadow_alpha = 0.5; },
      [](xf::CardKey& k) { k.top.r += 1; },
      [](xf::CardKey& k) { k.bottom.g += 1; },
      [](xf::CardKey& k) { k.border.b -= 1; },
      [](xf::CardKey& k) { k.bg.r += 1; },
  };
  std::vector<xf::CardKey> variants;
  for (auto change : kChanges) {
    xf::CardKey k = base;
    change(k);
    SCOPED_TRACE(variants.size());
    EXPECT_FALSE(k == base);
    variants.push_back(k);
  }
  xf::CardKey copy = base;
  EXPECT_TRUE(copy == base);
  EXPECT_EQ(hash(copy), hash(base));
  // 0 and -0 are the same number, so the same key.
  xf::CardKey zero = base, minus_zero = base;
  zero.shadow_alpha = 0.0;
  minus_zero.shadow_alpha = -0.0;
  EXPECT_TRUE(zero == minus_zero);
  EXPECT_EQ(hash(zero), hash(minus_zero));
  // Not required, but a hash that ignored a field would make the cache crawl.
  std::set<size_t> hashes{hash(base)};
  for (const auto& k : variants) hashes.insert(hash(k));
  EXPECT_EQ(hashes.size(), variants.size() + 1);
}

}  // namespace
