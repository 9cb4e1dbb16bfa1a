// The definitions of Boost.Asio, compiled once for the whole program (cmake/TavroBoost.cmake).
#include <boost/asio/impl/src.hpp>
