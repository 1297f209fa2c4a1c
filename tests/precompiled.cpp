// Compiled with the test programs' precompiled headers (tests/CMakeLists.txt), which are made once
// here and shared by every test program.
