// Libraries reached through lazy calls: loaded at the first call, which arrives with its arguments
// intact, variadic ones and floating-point ones included.
#include <dlfcn.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <speex/speex_echo.h>

#include <string>

namespace {

bool loaded(const char* soname) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

TEST(LazyLibrary, TheLibraryLoadsAtTheFirstCall) {
    ASSERT_FALSE(loaded("libspeexdsp.so.1"));
    SpeexEchoState* echo = speex_echo_state_init(160, 1600);
    ASSERT_NE(echo, nullptr);
    EXPECT_TRUE(loaded("libspeexdsp.so.1"));
    int rate = 16000;
    EXPECT_EQ(speex_echo_ctl(echo, SPEEX_ECHO_SET_SAMPLING_RATE, &rate), 0);
    speex_echo_state_destroy(echo);
}

TEST(LazyLibrary, TheFirstCallKeepsVariadicAndFloatingPointArguments) {
    // Each test runs in a process of its own: this is the first call into glib through the stubs.
    GVariant* value = g_variant_ref_sink(g_variant_new("(sudd)", "lazy", 7u, 2.5, -0.125));
    const char* text = nullptr;
    guint32 number = 0;
    double a = 0, b = 0;
    g_variant_get(value, "(&sudd)", &text, &number, &a, &b);
    EXPECT_EQ(std::string(text), "lazy");
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(a, 2.5);
    EXPECT_EQ(b, -0.125);
    g_variant_unref(value);
}

}  // namespace
