// The one translation unit that compiles Asio and Beast for the program
// (their separate-compilation mode, set for every user by the build).
#include <boost/asio/impl/src.hpp>
#include <boost/beast/src.hpp>
