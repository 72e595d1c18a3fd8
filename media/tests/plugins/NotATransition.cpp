// A library without the transition exports: it must be skipped.
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 1; }
