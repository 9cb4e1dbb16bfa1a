# Boost.Asio and Boost.Beast in separate compilation, as their documentation describes: the libraries' own
# definitions are compiled once, in cmake/boost/ (the target tavro_boost), and every file that uses them includes
# declarations only. Every target that includes Asio or Beast links tavro_boost rather than Boost::headers, so that
# the two macros hold alike in the whole program.
include_guard(GLOBAL)

find_package(Boost 1.81 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(Threads REQUIRED)

add_library(tavro_boost STATIC
  "${CMAKE_SOURCE_DIR}/cmake/boost/asio.cpp" "${CMAKE_SOURCE_DIR}/cmake/boost/asio_ssl.cpp"
  "${CMAKE_SOURCE_DIR}/cmake/boost/beast.cpp")
target_compile_definitions(tavro_boost PUBLIC BOOST_ASIO_SEPARATE_COMPILATION BOOST_BEAST_SEPARATE_COMPILATION)
target_link_libraries(tavro_boost PUBLIC Boost::headers OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
