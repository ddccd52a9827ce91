#include <gtest/gtest.h>

#include "cloud_sync/mac_name.h"
#include "support/temp_home.h"

TEST(MacName, PrettyNameThenHostName) {
    testing_support::TempHome home;
    const auto info = home.root() / "machine-info";
    struct Case {
        const char* file;  // none: no file
        const char* host;
        const char* name;
    } cases[] = {
        {nullptr, "ada-laptop", "ada-laptop"},
        {"PRETTY_HOSTNAME=\"Ada's \\\"big\\\" laptop\"\nCHASSIS=laptop\n", "ada-laptop", "Ada's \"big\" laptop"},
        {"PRETTY_HOSTNAME='Studio  '\n", "h", "Studio"},
        {"PRETTY_HOSTNAME=Plain\n", "h", "Plain"},
        {"PRETTY_HOSTNAME=\"\"\n", "h", "h"},
        {"CHASSIS=desktop\n", " ", "This computer"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(info);
        if (c.file) testing_support::write_file(info, c.file);
        EXPECT_EQ(cloud_sync::mac_name_from(info.string(), c.host), c.name) << (c.file ? c.file : "(no file)");
    }
    EXPECT_FALSE(cloud_sync::mac_name().empty());
}
