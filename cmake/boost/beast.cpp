// The definitions of Boost.Beast, compiled once for the whole program (cmake/TavroBoost.cmake).
#include <boost/beast/src.hpp>
