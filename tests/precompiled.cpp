// The target of the precompiled headers that the Qt Test programs share (tests/CMakeLists.txt):
// they are made once, with this file.
