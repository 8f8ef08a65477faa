// The fault tests' options for ThreadSanitizer builds.
#if defined(__SANITIZE_THREAD__)
// Qt is not built for ThreadSanitizer; see the suppressions file for what it leaves out.
extern "C" const char* __tsan_default_options() {
    return "suppressions=" TELVIX_TSAN_SUPPRESSIONS;
}
#endif
