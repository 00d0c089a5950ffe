// A shared object with an entry point and resources of its own.
extern "C" __attribute__((visibility("default"))) int FixtureAnswer() { return 42; }
