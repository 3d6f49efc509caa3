#include "archive/zip.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace gemsight::archive {
namespace {

namespace fs = std::filesystem;

constexpr ZipLimits kRoomy{.max_entries = 5000, .max_entry_bytes = 8U << 20, .max_total_bytes = 32U << 20};

std::string fixture(const std::string& name) {
    const fs::path path = fs::path(GEMSIGHT_SOURCE_DIR) / "tests/unit/archive/fixtures" / name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

std::string random_bytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes) {
        byte = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

std::uint32_t u32_at(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return value;
}

void put_u16(std::string& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

void put_u32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    put_u16(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
    put_u16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

// Offsets inside an archive of one entry as write_zip lays it out.
std::size_t central_offset(const std::string& zip) {
    return u32_at(zip, zip.size() - 22 + 16);
}

void expect_same_entries(const std::vector<ZipEntry>& actual, const std::vector<ZipEntry>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_TRUE(actual[i].data == expected[i].data) << expected[i].name;
    }
}

TEST(ZipRoundTripTest, WhatIsWrittenReadsBackEntryForEntry) {
    std::vector<ZipEntry> many;
    for (int i = 0; i < 1000; ++i) {
        many.push_back({"cell_" + std::to_string(i) + ".txt", std::to_string(i * i)});
    }
    const struct {
        const char* what;
        std::vector<ZipEntry> entries;
    } cases[] = {
        {"no entries", {}},
        {"an empty file", {{"empty.txt", ""}}},
        {"text that compresses", {{"log.txt", repeated("12-15 02:45:07 [INFO] Listening\n", 500)}}},
        {"random bytes that do not", {{"noise.bin", random_bytes(200000, 7)}}},
        {"UTF-8 names and folders",
         {{"profile.json", "{}"},
          {"已锁定.png", random_bytes(300, 1)},
          {"日志/log_2026-12-18.log", "line\n"}}},
        {"a thousand entries", many},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string zip = write_zip(c.entries);
        expect_same_entries(read_zip(zip, kRoomy), c.entries);
        // The same entries give the same bytes.
        EXPECT_EQ(write_zip(c.entries), zip);
    }
}

TEST(ZipRoundTripTest, WriterFlagsUtf8NamesAndDeflates) {
    const std::string data = repeated("essence ", 1000);
    const std::string zip = write_zip({{"武器基质.txt", data}});
    EXPECT_EQ(u32_at(zip, 0), 0x04034b50U);
    EXPECT_EQ(static_cast<unsigned char>(zip[7]) & 0x08, 0x08); // general purpose bit 11
    EXPECT_EQ(zip[8], 8);                                       // deflate
    EXPECT_LT(zip.size(), data.size() / 10);
}

TEST(ZipRoundTripTest, WriterRefusesNamesItCannotStore) {
    EXPECT_THROW((void)write_zip({{"", "x"}}), ZipError);
    EXPECT_THROW((void)write_zip({{std::string("bad\xff.txt"), "x"}}), ZipError);
    EXPECT_THROW((void)write_zip({{std::string(70000, 'a'), "x"}}), ZipError);
}

// Archives made by other programs: Python's zipfile (deflated, stored with a folder entry, streamed with
// data descriptors) and Info-ZIP's zip.
TEST(ZipReaderTest, ReadsArchivesOfOtherTools) {
    const std::string notes = repeated("Norvane essence list\n", 40);
    std::string chinese;
    for (int i = 0; i < 10; ++i) {
        chinese += "武器基质";
    }
    expect_same_entries(read_zip(fixture("python_deflated.zip"), kRoomy),
                        {{"notes.txt", notes}, {"武器基质.txt", chinese}, {"empty.txt", ""}});
    expect_same_entries(read_zip(fixture("python_stored.zip"), kRoomy),
                        {{"notes.txt", notes}, {"folder/", ""}, {"folder/inner.txt", "inner"}});
    expect_same_entries(read_zip(fixture("python_streamed.zip"), kRoomy), {{"streamed.txt", notes}});
    expect_same_entries(read_zip(fixture("infozip_deflated.zip"), kRoomy), {{"notes.txt", notes}});
}

TEST(ZipReaderTest, RefusesWhatItDoesNotSupportWithTheReason) {
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"infozip_encrypted.zip", "'secret.txt' is encrypted"},
        {"infozip_bzip2.zip", "compression method 12"},
        {"python_zip64.zip", "zip64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            (void)read_zip(fixture(c.file), kRoomy);
            ADD_FAILURE() << "accepted";
        } catch (const ZipError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

// Every cut of an archive is refused cleanly, whichever record it lands in.
TEST(ZipReaderTest, EveryTruncationIsRefused) {
    const std::string zip = write_zip({{"a.txt", repeated("abc", 100)}, {"b.bin", random_bytes(64, 3)}});
    for (std::size_t length = 0; length < zip.size(); ++length) {
        EXPECT_THROW((void)read_zip(std::string_view(zip).substr(0, length), kRoomy), ZipError) << length;
    }
}

TEST(ZipReaderTest, RefusesDamagedOrLyingArchives) {
    const std::string data = repeated("Norvane ", 200);
    const std::string original = write_zip({{"notes.txt", data}});
    const std::size_t central = central_offset(original);
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* reason;
    } cases[] = {
        {"a flipped byte in the compressed data",
         [](std::string& z) { z[40] = static_cast<char>(z[40] ^ 0x55); }, ""},
        {"a wrong CRC in the central directory",
         [&](std::string& z) { put_u32(z, central + 16, 0x12345678); }, "CRC-32"},
        {"a declared size below the real one", [&](std::string& z) { put_u32(z, central + 24, 100); },
         "more bytes than declared"},
        {"a declared size above the real one", [&](std::string& z) { put_u32(z, central + 24, 5000); },
         "fewer bytes than declared"},
        {"a compressed size past the directory", [&](std::string& z) { put_u32(z, central + 20, 100000); },
         "cut short"},
        {"the encryption flag", [&](std::string& z) { put_u16(z, central + 8, 0x0801); }, "encrypted"},
        {"AES encryption's method", [&](std::string& z) { put_u16(z, central + 10, 99); }, "encrypted"},
        {"an unknown method", [&](std::string& z) { put_u16(z, central + 10, 14); }, "method 14"},
        {"methods that disagree", [&](std::string& z) { put_u16(z, 8, 0); }, "disagree"},
        {"a zip64 size", [&](std::string& z) { put_u32(z, central + 24, 0xFFFFFFFF); }, "zip64"},
        {"a local offset past the data", [&](std::string& z) { put_u32(z, central + 42, 7); },
         "local header"},
        {"a second disk", [&](std::string& z) { put_u16(z, z.size() - 22 + 4, 1); }, "several disks"},
        {"a central directory elsewhere", [&](std::string& z) { put_u32(z, z.size() - 22 + 16, 3); },
         "central directory"},
        {"more entries than the directory holds",
         [&](std::string& z) {
             put_u16(z, z.size() - 22 + 8, 2);
             put_u16(z, z.size() - 22 + 10, 2);
         },
         "central directory entry 2"},
        {"a name that is not UTF-8",
         [&](std::string& z) {
             z[30] = static_cast<char>(0xFF);
             z[central + 46] = static_cast<char>(0xFF);
         },
         "not UTF-8"},
        {"names that disagree", [](std::string& z) { z[30] = 'N'; }, "disagree on its name"},
        {"a comment length that does not fit", [](std::string& z) { put_u16(z, z.size() - 2, 5); },
         "no end of central directory"},
        {"no zip at all", [](std::string& z) { z = std::string(300, 'x'); }, "no end of central directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string zip = original;
        c.damage(zip);
        try {
            (void)read_zip(zip, kRoomy);
            ADD_FAILURE() << "accepted";
        } catch (const ZipError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

TEST(ZipReaderTest, RefusesDuplicateNames) {
    EXPECT_THROW((void)read_zip(write_zip({{"a.png", "1"}, {"a.png", "2"}}), kRoomy), ZipError);
}

// The limits hold whatever the archive declares: a bomb is refused by its declared size before
// anything is inflated, and a size that lies is caught while inflating, at the declared size.
TEST(ZipReaderTest, LimitsBoundEntriesAndUnpackedSize) {
    const std::string bomb = write_zip({{"zeros.bin", std::string(20U << 20, '\0')}});
    EXPECT_LT(bomb.size(), 64U << 10);
    const std::string three = write_zip({{"a", "1234"}, {"b", "5678"}, {"c", "9"}});
    const struct {
        const char* what;
        const std::string& zip;
        ZipLimits limits;
        const char* reason;
    } cases[] = {
        {"a bomb over the entry limit", bomb, {10, 1U << 20, 64U << 20}, "more than 1048576"},
        {"a bomb over the total limit", bomb, {10, 64U << 20, 1U << 20}, "unpacks to more than"},
        {"too many entries", three, {2, 100, 100}, "3 entries, more than 2"},
        {"an entry one byte over", three, {3, 3, 100}, "'a' is 4 bytes"},
        {"a total one byte over", three, {3, 100, 8}, "unpacks to more than 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            (void)read_zip(c.zip, c.limits);
            ADD_FAILURE() << "accepted";
        } catch (const ZipError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
    // Exactly at every limit is accepted.
    EXPECT_EQ(read_zip(three, {3, 4, 9}).size(), 3U);

    // The bomb declaring 1 KiB: refused as soon as the inflated data passes that.
    std::string liar = bomb;
    put_u32(liar, central_offset(liar) + 24, 1024);
    EXPECT_THROW((void)read_zip(liar, {10, 2048, 4096}), ZipError);
}

// Other programs read what the writer makes (Info-ZIP's unzip, when it is installed).
TEST(ZipInteropTest, UnzipReadsTheWritersArchives) {
    if (std::system("unzip -v >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "unzip is not installed";
    }
    const fs::path dir =
        fs::temp_directory_path() /
        ("gemsight_zip_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
         std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const std::string data = random_bytes(50000, 11) + repeated("text ", 2000);
    {
        std::ofstream out(dir / "out.zip", std::ios::binary);
        const std::string zip = write_zip({{"profile.json", "{\"name\": \"我的\"}"}, {"已锁定.png", data}});
        out.write(zip.data(), static_cast<std::streamsize>(zip.size()));
    }
    const std::string quoted_dir = "'" + dir.string() + "'";
    EXPECT_EQ(std::system(("unzip -tq " + quoted_dir + "/out.zip >/dev/null").c_str()), 0);
    EXPECT_EQ(std::system(("cd " + quoted_dir + " && unzip -q out.zip -d x").c_str()), 0);
    std::ifstream in(dir / "x" / fs::path(u8"已锁定.png"), std::ios::binary);
    const std::string extracted{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(extracted == data);
    fs::remove_all(dir);
}

} // namespace
} // namespace gemsight::archive
