option(QUORVEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUORVEL_FUZZ "Build the fuzz targets (clang only); also instruments everything for coverage" OFF)

if(QUORVEL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(QUORVEL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QUORVEL_FUZZ needs clang (configure with CC=clang CXX=clang++)")
    endif()
    # Coverage hooks only; the libFuzzer driver itself is linked into the fuzz targets alone,
    # so the unit tests of the same build keep their own main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
