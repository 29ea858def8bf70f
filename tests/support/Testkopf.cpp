// The file GoogleTest's precompiled header is made for (tests/CMakeLists.txt);
// it holds nothing of its own.
