// The version resource of clicker.exe, as Windows reads it for the file's properties.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#ifndef CLICKER_EXE
#error "CLICKER_EXE must name the program"
#endif

namespace {

std::string StringValue(const std::vector<char>& info, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return {};
    return std::string(value, length > 0 && value[length - 1] == '\0' ? length - 1 : length);
}

}  // namespace

TEST(VersionInfo, NamesTheProductItsVersionAndCopyright) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(CLICKER_EXE, &handle);
    ASSERT_GT(size, 0u) << "no version resource in " << CLICKER_EXE;
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(CLICKER_EXE, 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(CLICKER_VERSION_MINOR, CLICKER_VERSION_MAJOR));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, CLICKER_VERSION_PATCH));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    EXPECT_EQ(StringValue(info, "ProductName"), "Clicker");
    EXPECT_EQ(StringValue(info, "FileVersion"), CLICKER_VERSION);
    EXPECT_EQ(StringValue(info, "ProductVersion"), CLICKER_VERSION);
    EXPECT_EQ(StringValue(info, "LegalCopyright"), CLICKER_COPYRIGHT);
    EXPECT_EQ(StringValue(info, "OriginalFilename"), "clicker.exe");
    EXPECT_NE(StringValue(info, "FileDescription").find("Clicker"), std::string::npos);
}
