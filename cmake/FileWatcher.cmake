# The folder watcher is plain C++ and POSIX: a library of its own, so that its tests build and
# run under ThreadSanitizer in seconds, without JUCE. The plug-in library links it.
file(GLOB_RECURSE ZDM_WATCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/presets/zdm/watch/*.cpp")
add_library(ZdmWatch STATIC ${ZDM_WATCH_SOURCES})
target_include_directories(ZdmWatch PUBLIC "${CMAKE_SOURCE_DIR}")
find_package(Threads REQUIRED)
target_link_libraries(ZdmWatch PUBLIC Threads::Threads)
set_target_properties(ZdmWatch PROPERTIES POSITION_INDEPENDENT_CODE ON)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(ZdmWatch PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
endif()
