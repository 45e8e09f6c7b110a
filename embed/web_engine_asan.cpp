// Compiled into the executables that load the web engine in their own process (the program
// and the web view tests), and only into those: the engine's own code frees some objects
// through a base of a different size (a page's contents on destruction). That is inside the
// library, not ours, so the address sanitizer's new/delete size check is off there and stays
// on in every other executable.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
#endif
