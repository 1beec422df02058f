// Pins the exact pixels of both card variants: a table of cards (odd and even sizes,
// square, small and oversized radii, thin and wide rings, shadows moved down and up,
// dark and light colours) hashed over their buffers, plus one hash over a parameter grid.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include "render/card.h"

namespace {

// Two palettes of four colours each; make_spec takes all four from one of them. They feed the
// recorded hashes, so changing one channel here means recording new values for the cards that use
// it.
constexpr Srgb kDarkTop{59, 66, 82};
constexpr Srgb kDarkBottom{46, 52, 64};
constexpr Srgb kDarkBorder{136, 192, 208};
constexpr Srgb kDarkBg{36, 41, 51};
constexpr Srgb kLightTop{250, 250, 252};
constexpr Srgb kLightBottom{222, 226, 232};
constexpr Srgb kLightBorder{120, 130, 150};
constexpr Srgb kLightBg{240, 240, 240};

// The standard 64-bit FNV offset basis and prime. The basis also starts each table row and the
// grid's running hashes.
constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

// FNV-1a over the image size and the pixels, four bytes each, low byte first.
std::uint64_t hash_into(std::uint64_t h, const std::vector<std::uint32_t>& pixels, int width,
                        int height) {
  // Takes bytes out by shifting rather than by reading memory, so the hash is the same on any byte
  // order: 0x01020304 goes in as 04, 03, 02, 01.
  auto mix = [&h](std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
      // Xor before multiply is what makes this the 1a form; the other order gives different
      // hashes. The product is meant to wrap at 64 bits.
      h ^= (v >> shift) & 255;
      h *= kFnvPrime;
    }
  };
  // The size goes in first, so equal pixel data shaped 2 x 6 and 3 x 4 hashes differently.
  mix(static_cast<std::uint32_t>(width));
  mix(static_cast<std::uint32_t>(height));
  for (std::uint32_t p : pixels) mix(p);
  return h;
}

struct Hashes {
  std::uint64_t rgba;
  std::uint64_t opaque;
};

// Renders one card in both variants and continues each variant's hash from its own seed, which
// lets a caller start afresh or chain cards.
Hashes hash_card(const xf::CardSpec& spec, std::uint64_t rgba_seed, std::uint64_t opaque_seed) {
  int w = 0, h = 0;
  const std::vector<std::uint32_t> a = xf::render_card_rgba(spec, w, h);
  // Hashed before the second render, which writes w and h again.
  const std::uint64_t ha = hash_into(rgba_seed, a, w, h);
  const std::vector<std::uint32_t> o = xf::render_card(spec, w, h);
  return Hashes{ha, hash_into(opaque_seed, o, w, h)};
}

// Six ints in a row: the compiler will not notice two swapped, so keep the order of GoldenRow's
// fields.
xf::CardSpec make_spec(int w, int h, int radius, int border, int offset, int blur, double alpha,
                       bool dark) {
  xf::CardSpec s;
  s.w = w;
  s.h = h;
  s.radius = radius;
  s.border_width = border;
  s.shadow_offset = offset;
  s.shadow_blur = blur;
  s.shadow_alpha = alpha;
  s.top = dark ? kDarkTop : kLightTop;
  s.bottom = dark ? kDarkBottom : kLightBottom;
  s.border = dark ? kDarkBorder : kLightBorder;
  s.bg = dark ? kDarkBg : kLightBg;
  return s;
}

// The rows of kGolden and the printf in the table test both follow this field order; change all
// three together.
struct GoldenRow {
  int w, h, radius, border, offset, blur;
  double alpha;
  bool dark;
  std::uint64_t rgba;
  std::uint64_t opaque;
};

// Recorded from the straightforward per-pixel rasteriser.
constexpr GoldenRow kGolden[] = {
    {150, 34, 8, 1, 6, 16, 0.45, true, 0xecc57f21f1f4d991ULL, 0x0200aa9733f65879ULL},
    {151, 35, 8, 1, 6, 16, 0.45, false, 0xb749ca3f4345e424ULL, 0x47948a055043b7e7ULL},
    {40, 20, 6, 1, 0, 0, 0, true, 0xdd563f34df5a6b51ULL, 0xb40df06eb4511249ULL},
    {41, 21, 6, 2, 0, 0, 0, false, 0x04c57c44e35344a6ULL, 0xbc20d7f95758e25fULL},
    {40, 20, 0, 1, 3, 5, 0.3, true, 0xda9ec09df97f5c81ULL, 0xc3ed62455fe5d5b1ULL},
    {33, 17, 0, 2, -4, 7, 0.6, false, 0x64f247d8f4c572d6ULL, 0xadfe8ee66801ecb3ULL},
    {60, 30, 15, 2, 6, 16, 0.45, true, 0xa3bff706dad09057ULL, 0x45031ed939fcdd67ULL},
    {61, 29, 14, 1, 2, 9, 0.2, false, 0xb82bcb08eaddf69cULL, 0x6f5bfcd922ac0dd9ULL},
    {25, 25, 12, 1, 6, 16, 0.45, true, 0x4ba5602c413f7099ULL, 0x7dd6ef551b252162ULL},
    {3, 3, 1, 1, 6, 16, 0.45, true, 0x477c86e14c815d0fULL, 0x9d81e1a83c244bacULL},
    {4, 7, 2, 2, 1, 1, 1, false, 0xc1908346be45d06aULL, 0x654a163728ef3daeULL},
    {300, 120, 6, 1, 6, 16, 0.45, false, 0x75f319931392af3aULL, 0xb15eaaac8fae4acaULL},
    {80, 24, 40, 1, 0, 4, 0.5, true, 0x1edadfbeefcc4ba5ULL, 0x4377eea92548db2dULL},
    {50, 22, 6, 0, 6, 16, 0.45, true, 0xb4814b994f464771ULL, 0xc83b3e1d33c9bf55ULL},
    {50, 22, 6, 3, -6, 0, 0.8, false, 0x7f68cf4eec98880dULL, 0x9d030ba2b10c7e69ULL},
    {0, 0, 0, 1, 2, 3, 0.5, true, 0xc1ec3045b05fad65ULL, 0x68a4e807389d2c1dULL},
};

TEST(CardGolden, TableOfCardsKeepsItsPixels) {
  for (const GoldenRow& row : kGolden) {
    SCOPED_TRACE(testing::Message() << row.w << "x" << row.h << " r" << row.radius << " b"
                                    << row.border << " shadow " << row.offset << "/" << row.blur
                                    << "/" << row.alpha << (row.dark ? " dark" : " light"));
    // Both seeds are the plain basis, so each row stands alone and one changed card does not
    // disturb the others.
    const Hashes got = hash_card(
        make_spec(row.w, row.h, row.radius, row.border, row.offset, row.blur, row.alpha, row.dark),
        kFnvBasis, kFnvBasis);
    // EXPECT rather than ASSERT lets the loop go on, so one run reports every changed row.
    EXPECT_EQ(got.rgba, row.rgba);
    EXPECT_EQ(got.opaque, row.opaque);
    // A changed card prints its row with the new hashes.
    if (got.rgba == row.rgba && got.opaque == row.opaque) continue;
    // The output has the form of a kGolden initialiser, with hashes zero-padded to 16 digits.
    std::printf("    {%d, %d, %d, %d, %d, %d, %g, %s, 0x%016" PRIx64 "ULL, 0x%016" PRIx64 "ULL},\n",
                row.w, row.h, row.radius, row.border, row.offset, row.blur, row.alpha,
                row.dark ? "true" : "false", got.rgba, got.opaque);
  }
}

// Every small combination of size, radius, ring and shadow, folded into one hash per
// variant: catches a slip in any corner, edge or mirrored half.
TEST(CardGolden, ParameterGridKeepsItsPixels) {
  std::uint64_t rgba = kFnvBasis;
  std::uint64_t opaque = kFnvBasis;
  // 5 widths x 5 heights x 6 radii x 4 rings x 5 shadows make 3000 cards. Radius 30 is larger than
  // every size here.
  const int kSizes[] = {3, 4, 9, 16, 23};
  const int kRadii[] = {0, 1, 2, 5, 11, 30};
  const int kBorders[] = {0, 1, 2, 4};
  const struct {
    int offset, blur;
    double alpha;
  } kShadows[] = {{0, 0, 0.0}, {6, 16, 0.45}, {-3, 4, 0.7}, {2, 0, 0.25}, {0, 1, 1.0}};
  for (int w : kSizes) {
    for (int h : kSizes) {
      for (int radius : kRadii) {
        for (int border : kBorders) {
          for (const auto& sh : kShadows) {
            // The palette follows parity: 3 x 3 with radius 0 sums to 6 and is dark, 3 x 4 with
            // radius 0 sums to 7 and is light.
            const Hashes got = hash_card(make_spec(w, h, radius, border, sh.offset, sh.blur,
                                                   sh.alpha, (w + h + radius) % 2 == 0),
                                         rgba, opaque);
            // Each result seeds the next card, so loop nesting and list order are part of the
            // recorded value. A mismatch shows that some card changed, not which one.
            rgba = got.rgba;
            opaque = got.opaque;
          }
        }
      }
    }
  }
  // The expected pair appears here and in the checks below; update both places together.
  if (rgba != 0xa337d0c16900c1adULL || opaque != 0xd383dbdf56cf0c3bULL)
    std::printf("grid: 0x%016" PRIx64 "ULL, 0x%016" PRIx64 "ULL\n", rgba, opaque);
  EXPECT_EQ(rgba, 0xa337d0c16900c1adULL);
  EXPECT_EQ(opaque, 0xd383dbdf56cf0c3bULL);
}

}  // namespace
