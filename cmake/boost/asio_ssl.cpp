// The definitions of Boost.Asio's TLS streams, compiled once for the whole program (cmake/TavroBoost.cmake).
#include <boost/asio/ssl/impl/src.hpp>
