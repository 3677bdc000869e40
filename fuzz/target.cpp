// A libFuzzer target over one feeder, chosen at build time by GLOWHOP_FUZZ_TARGET. A feeder that
// reports a broken result aborts, which libFuzzer keeps as a crash with its input.
#include <cstdio>
#include <cstdlib>

#include "fuzz/feeders.h"

#ifndef GLOWHOP_FUZZ_TARGET
#error "each fuzz target is built with GLOWHOP_FUZZ_TARGET set to its feeder's name"
#endif

namespace {
fuzz::Feeder feeder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    feeder = fuzz::FindFeeder(GLOWHOP_FUZZ_TARGET);
    if (!feeder) {
        std::fprintf(stderr, "no feeder called %s\n", GLOWHOP_FUZZ_TARGET);
        std::abort();
    }
    fuzz::StartPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string problem = feeder(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", GLOWHOP_FUZZ_TARGET, problem.c_str());
        std::abort();
    }
    return 0;
}
