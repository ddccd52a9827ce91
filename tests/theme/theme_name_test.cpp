/*
 * Checks that read_theme_name accepts a theme stored as a bare string or as a one-key object whose
 * value is null. Names must match the variant exactly, and any other input gives no name and an
 * error message. The second test checks that write_theme_name produces a string for every listed
 * theme, that each written form reads back to the same name, and that the spaced label is display
 * text only.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "theme/theme_name.h"

using nlohmann::json;
using theme::ThemeName;

// Each row is JSON text plus either the expected name with an empty error, or a fragment the error
// must contain; "dark" and "Doors 98" show that case and spacing must match exactly.
TEST(ThemeName, ReadsBothFormsExactlyAndCaseSensitively) {
    struct Case {
        const char* input;
        std::optional<ThemeName> name;
        const char* error_part;
    } cases[] = {
        {R"("Dark")", ThemeName::Dark, ""},
        {R"({"Dark": null})", ThemeName::Dark, ""},
        {R"("Doors98")", ThemeName::Doors98, ""},
        {R"({"Sky": null})", ThemeName::Sky, ""},
        {R"("dark")", std::nullopt,
         R"(unknown variant "dark", expected one of "Dark", "Purple", "Copper", "Forest", "Ocean", "Light", "Paper", "Sky", "Doors98")"},
        {R"("Doors 98")", std::nullopt, "unknown variant"},  // the label is not a stored form
        {R"({"paper": null})", std::nullopt, "unknown variant \"paper\""},
        {R"({"Dark": 1})", std::nullopt, "invalid type: number"},
        {R"({"Dark": null, "Sky": null})", std::nullopt, "exactly one key"},
        {R"({})", std::nullopt, "exactly one key"},
        {"3", std::nullopt, "invalid type: number"},
        {"null", std::nullopt, "invalid type: null"},
        {R"(["Dark"])", std::nullopt, "invalid type: array"},
    };
    for (const Case& c : cases) {
        // Only a substring of the error is compared, so the wording around it can change; the
        // stream output prints the whole message when a row fails.
        theme::ThemeNameRead read = theme::read_theme_name(json::parse(c.input));
        EXPECT_EQ(read.name, c.name) << c.input;
        if (c.name)
            EXPECT_EQ(read.error, "") << c.input;
        else
            EXPECT_NE(read.error.find(c.error_part), std::string::npos) << c.input << " → " << read.error;
    }
}

TEST(ThemeName, WritesTheStoredFormThatReadsBack) {
    for (ThemeName name : theme::kAllThemeNames) {
        json written = theme::write_theme_name(name);
        ASSERT_TRUE(written.is_string());
        EXPECT_EQ(theme::read_theme_name(written).name, name);
    }
    // Doors98 is written as the bare variant name, while label gives the spaced text, which the
    // first test shows is refused on reading.
    EXPECT_EQ(theme::write_theme_name(ThemeName::Doors98).dump(), R"("Doors98")");
    EXPECT_EQ(theme::label(ThemeName::Doors98), "Doors 98");
    EXPECT_EQ(theme::label(ThemeName::Paper), "Paper");
}
