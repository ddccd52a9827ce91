#pragma once
// Waits for something another thread or process does, polling briefly; false after ~3 s.
#include <chrono>
#include <thread>

namespace testing_support {

template <class F>
bool eventually(F f, int tries = 300) {
    for (int i = 0; i < tries; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return f();
}

}  // namespace testing_support
