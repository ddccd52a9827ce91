// Pictures to icon pixels: common formats, .ico and .icns containers made in the test, hostile
// and cut files, the size caps and the cache file.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "pictures.h"
#include "project_icon/decode.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using project_icon::decode_picture;
using project_icon::Image;
using testing_support::write_file;

namespace {

// Reads pixel (x, y) from packed RGBA rows of four bytes a pixel, with the offset computed in
// size_t.
std::array<int, 4> at(const Image& image, int x, int y) {
    const std::uint8_t* p = &image.rgba[(std::size_t(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

// The entries are listed 16, 32, 24, so the largest one is neither first nor last. The blue of the
// 32 entry shows which one was decoded.
TEST(Decode, IcoTakesItsLargestPngEntry) {
    std::string bytes = pictures::ico({{16, 16, 32, pictures::png(16, 16, pictures::solid(16, 16, 0, 200, 0))},
                                       {32, 32, 32, pictures::png(32, 32, pictures::solid(32, 32, 0, 0, 200))},
                                       {24, 24, 32, pictures::png(24, 24, pictures::solid(24, 24, 200, 0, 0))}});
    auto image = decode_picture(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(at(*image, 5, 5), (std::array<int, 4>{0, 0, 200, 255}));
}

// dib24 writes 6 as the header height for 3 rows, so the decoder must halve it, undo the
// bottom-first row order and set alpha 0 where a mask bit is set. Row 0 and column 4 come out
// clear, and (0,2) keeps its colour at full alpha.
TEST(Decode, IcoBitmapEntryUsesHalfItsHeightAndItsAndMask) {
    // The top row is transparent by the mask; rows are stored bottom first.
    std::string dib = pictures::dib24(5, 3, 10, 120, 230, [](int x, int y) { return y == 0 || x == 4; });
    auto image = decode_picture(pictures::ico({{5, 3, 24, dib}}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 5);
    EXPECT_EQ(image->height, 3);
    EXPECT_EQ(at(*image, 0, 0)[3], 0);
    EXPECT_EQ(at(*image, 4, 2)[3], 0);
    EXPECT_EQ(at(*image, 0, 2), (std::array<int, 4>{10, 120, 230, 255}));
}

// With the mask 4 bytes short, no mask is applied: pixel (0,0), marked transparent, still comes
// out opaque, and the entry decodes instead of failing.
TEST(Decode, IcoBitmapWithoutRoomForItsMaskStaysOpaque) {
    std::string dib = pictures::dib24(4, 4, 1, 2, 3, [](int, int) { return true; });
    dib.resize(dib.size() - 4);
    auto image = decode_picture(pictures::ico({{4, 4, 24, dib}}));
    ASSERT_TRUE(image);
    EXPECT_EQ(at(*image, 0, 0)[3], 255);
}

// The TOC and is32 chunks are not PNG data and must be passed over. Of the two PNG chunks, the
// 32-pixel ic08 wins.
TEST(Decode, IcnsTakesItsLargestPngChunk) {
    std::string bytes = pictures::icns(
        {pictures::icns_chunk("TOC ", std::string(16, '\0')), pictures::icns_chunk("is32", std::string(300, '\x7f')),
         pictures::icns_chunk("ic08", pictures::png(32, 32, pictures::solid(32, 32, 0, 0, 200))),
         pictures::icns_chunk("ic07", pictures::png(16, 16, pictures::solid(16, 16, 200, 0, 0)))});
    auto image = decode_picture(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(at(*image, 0, 0), (std::array<int, 4>{0, 0, 200, 255}));
}

TEST(Decode, HostileAndCutFilesGiveNothing) {
    const std::string png = pictures::png(8, 8, pictures::solid(8, 8, 9, 9, 9));
    std::string huge_png = png;  // IHDR says 60000 x 60000: refused before decoding
    // Bytes 16 and 20 start the width and height fields of the PNG header chunk, which are
    // big-endian.
    for (std::size_t i : {16u, 20u}) {
        huge_png[i] = 0;
        huge_png[i + 1] = 0;
        huge_png[i + 2] = char(0xea);
        huge_png[i + 3] = char(0x60);
    }
    // Bytes 4 to 6 are the three low bytes of the little-endian width in the bitmap header.
    std::string wide_dib = pictures::dib24(2, 2, 0, 0, 0, [](int, int) { return false; });
    wide_dib[4] = wide_dib[5] = wide_dib[6] = char(0xff);  // width 16 M
    // Byte 0 is the low byte of the header size, which grows from 40 to 255 and no longer fits the
    // entry.
    std::string odd_header = pictures::dib24(2, 2, 0, 0, 0, [](int, int) { return false; });
    odd_header[0] = char(0xff);  // header longer than the entry
    std::string entry_past_end = pictures::ico({{8, 8, 32, png}});
    // The first directory entry starts after the 6-byte file header, and its data offset starts 12
    // bytes into the entry. Raising its low byte moves the data start past the end of the file.
    entry_past_end[6 + 12] = char(0xff);  // offset
    // Bytes 8 to 11 of the entry hold the data size; all set to 0xff, size plus offset overflows
    // 32 bits.
    std::string size_overflow = pictures::ico({{8, 8, 32, png}});
    for (int i = 8; i < 12; ++i) size_overflow[6 + i] = char(0xff);
    // Bytes 4 and 5 of the header are the entry count, raised to 65535 with no directory behind
    // it.
    std::string many_entries = pictures::ico({});
    many_entries[4] = many_entries[5] = char(0xff);

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"noise", std::string(100, '\x5a')},
        {"cut PNG", png.substr(0, png.size() / 2)},
        {"huge PNG", huge_png},
        {"ico without entries", pictures::ico({})},
        {"ico claiming 65535 entries", many_entries},
        {"ico entry past the end", entry_past_end},
        {"ico entry size overflowing", size_overflow},
        {"ico bitmap too wide", pictures::ico({{2, 2, 24, wide_dib}})},
        {"ico bitmap header too long", pictures::ico({{2, 2, 24, odd_header}})},
        {"ico bitmap cut", pictures::ico({{2, 2, 24, std::string(30, '\0')}})},
        {"icns header only", "icns"},
        {"icns chunk length 0", pictures::icns({std::string("ic08\0\0\0\0", 8) + png})},
        {"icns chunk past the end", pictures::icns({pictures::icns_chunk("ic08", png)}).substr(0, 40)},
        {"icns chunk of cut PNG", pictures::icns({pictures::icns_chunk("ic08", png.substr(0, 40))})},
    };
    // Every case must give an empty result.
    for (const Case& c : cases) EXPECT_FALSE(decode_picture(c.bytes)) << c.what;
}

// A 200 x 50 picture shrunk to side 64 keeps its 4:1 shape as 64 x 16. A picture already within
// the side is not enlarged.
TEST(Shrink, KeepsTheShapeWithinTheSide) {
    Image wide{200, 50, pictures::solid(200, 50, 255, 0, 0)};
    Image out = project_icon::shrink(wide, 64);
    EXPECT_EQ(out.width, 64);
    EXPECT_EQ(out.height, 16);
    EXPECT_EQ(at(out, 10, 8), (std::array<int, 4>{255, 0, 0, 255}));
    Image small{10, 20, pictures::solid(10, 20, 1, 2, 3)};
    EXPECT_EQ(project_icon::shrink(small, 64).width, 10);
}

// The cache folder sits under the temporary data folder, so it starts missing and empty in each
// test.
struct Load : ::testing::Test {
    testing_support::TempHome home;
    fs::path cache = home.data() / "project-icons";
};

// A 128 square of 200,100,0 at alpha 128 is halved to 64 and premultiplied: 200 × 128 / 255 is
// about 100 and 100 × 128 / 255 about 50, hence the tolerance of 1.
TEST_F(Load, ShrinksPremultipliesAndKeepsAPngInTheCache) {
    auto rgba = pictures::solid(128, 128, 200, 100, 0, 128);
    fs::path picture = write_file(home.root() / "p" / "logo.png", pictures::png(128, 128, rgba));
    auto pixels = project_icon::load(picture, cache);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 64);
    EXPECT_EQ(pixels->height, 64);
    EXPECT_NEAR(pixels->rgba[0], 100, 1);
    EXPECT_NEAR(pixels->rgba[1], 50, 1);
    EXPECT_EQ(pixels->rgba[3], 128);

    // The cache file is named by path_hash of the picture's path in hex plus .png; 32 bytes hold
    // 16 hex digits, the suffix and the terminator.
    char name[32];
    std::snprintf(name, sizeof name, "%llx.png",
                  static_cast<unsigned long long>(project_icon::path_hash(picture.string())));
    // The folder must hold exactly that one file, and stbi_info confirms it is a readable
    // 64-pixel-wide picture.
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(cache)) files.push_back(e.path().filename());
    ASSERT_EQ(files, std::vector<fs::path>{name});
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info((cache / name).c_str(), &w, &h, &n));
    EXPECT_EQ(w, 64);
}

// With no cache folder given, the load still succeeds and the data folder stays empty.
TEST_F(Load, WithoutACacheFolderWritesNothing) {
    fs::path picture = write_file(home.root() / "icon.png", pictures::png(4, 4, pictures::solid(4, 4, 1, 2, 3)));
    EXPECT_TRUE(project_icon::load(picture, std::nullopt));
    EXPECT_TRUE(fs::is_empty(home.data()));
}

TEST_F(Load, RefusesFilesThatAreNotPicturesOrTooBig) {
    fs::path fifo = home.root() / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(project_icon::load(fifo, cache));  // does not wait for a writer
    // A valid PNG followed by kMaxFileBytes zero bytes is over the size cap, even though its
    // picture data is fine.
    fs::path big = write_file(home.root() / "big.png", pictures::png(4, 4, pictures::solid(4, 4, 1, 2, 3)) +
                                                           std::string(project_icon::kMaxFileBytes, '\0'));
    EXPECT_FALSE(project_icon::load(big, cache));
    EXPECT_FALSE(project_icon::load(home.root() / "missing.png", cache));
    EXPECT_FALSE(project_icon::load(write_file(home.root() / "x.ico", "not a picture"), cache));
}
