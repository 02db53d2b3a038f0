// SDL keeps its D-Bus connection for the life of the process; not a leak of
// ours. The leak checker reads this list.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
