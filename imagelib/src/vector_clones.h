// Pixel loops built twice, for AVX2 and for the baseline processor, the one to run chosen when the
// library is loaded: a shipped build runs on any x86-64 and uses the wider vectors where they are.
// Put on a function that loops over a whole row (a clone is never inlined into its caller). The
// thread-sanitizer build keeps one version: its programs crash when the clones' resolvers run
// before the sanitizer's runtime is ready.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define TOV_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TOV_VECTOR_CLONES
#endif
