# JUCE comes from Debian's juce-modules-source; its config only accepts an exact
# version request, so ask for none and check the series ourselves.
find_package(JUCE CONFIG REQUIRED)

if(JUCE_VERSION VERSION_LESS 7.0.5 OR NOT JUCE_VERSION VERSION_LESS 8.0)
    message(FATAL_ERROR "Quorvel needs JUCE 7.0.5 or a later 7.x release, found ${JUCE_VERSION}")
endif()

find_package(GTest REQUIRED)

# Debian's JUCE decodes images with the system's libpng and libjpeg instead of its own copies.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
add_library(QuorvelSystemLibraries INTERFACE)
target_link_libraries(QuorvelSystemLibraries INTERFACE PNG::PNG JPEG::JPEG)
