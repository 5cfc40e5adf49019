// The libFuzzer entry of one fuzzer; BF_FUZZ_TARGET names its target in
// targets.cpp.
#include <cstdlib>
#include <cstring>

#include "targets.h"

namespace {
void (*g_run)(const std::uint8_t*, std::size_t) = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const fuzz::Target& t : fuzz::Targets())
        if (std::strcmp(t.name, BF_FUZZ_TARGET) == 0) g_run = t.run;
    if (g_run == nullptr) std::abort();
    fuzz::SetUpOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    g_run(data, size);
    return 0;
}
