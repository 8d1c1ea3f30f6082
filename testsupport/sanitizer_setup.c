/* Linked into the sanitized test and fuzz programs only. Libraries are never
   unloaded, so that the leak report at exit can still name the library that
   holds an allocation, and the graphics drivers' own allocations are
   suppressed by library (lsan.supp). The options are the programs' own, so
   they hold however the program is started; the environment still overrides
   them. */
int dlclose(void* handle)
{
    (void)handle;
    return 0;
}

/* intercept_tls_get_addr=0: some runtimes (clang 14's) misread the drivers' dynamic
   thread-local blocks and crashes in the leak check; the program's own
   thread-locals are static ones, which are still scanned. */
const char* __asan_default_options(void) { return "detect_leaks=1:intercept_tls_get_addr=0"; }
const char* __lsan_default_options(void) { return "suppressions=" SWA_LSAN_SUPPRESSIONS ":print_suppressions=0"; }
const char* __ubsan_default_options(void) { return "print_stacktrace=1"; }
