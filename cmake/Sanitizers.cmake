option(QUORVEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUORVEL_TSAN "Build with ThreadSanitizer (clang; for the tests of the threaded parts)" OFF)
option(QUORVEL_FUZZ "Build the fuzz targets (clang only); also instruments everything for coverage" OFF)

if(QUORVEL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(QUORVEL_TSAN)
    if(QUORVEL_SANITIZE)
        message(FATAL_ERROR "QUORVEL_TSAN and QUORVEL_SANITIZE exclude each other")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

if(QUORVEL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QUORVEL_FUZZ needs clang (configure with CC=clang CXX=clang++)")
    endif()
    # Coverage hooks only; the libFuzzer driver itself is linked into the fuzz targets alone,
    # so the unit tests of the same build keep their own main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
