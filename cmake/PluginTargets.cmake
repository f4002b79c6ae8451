# One static library (JUCE's shared-code target "Quorvel") holds all of the plug-in's
# own code; the VST3 target, the CLAP target, the tests and the benchmarks link it.
juce_add_plugin(Quorvel
    PRODUCT_NAME "Quorvel"
    COMPANY_NAME "ZuvoAudio"
    BUNDLE_ID "com.zuvoaudio.quorvel"
    PLUGIN_MANUFACTURER_CODE Zuvo
    PLUGIN_CODE Qrvl
    FORMATS VST3
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB_RECURSE QUORVEL_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/parameters/*.cpp"
    "${CMAKE_SOURCE_DIR}/processor/*.cpp"
    "${CMAKE_SOURCE_DIR}/dsp/*.cpp"
    "${CMAKE_SOURCE_DIR}/ui/*.cpp"
    "${CMAKE_SOURCE_DIR}/presets/*.cpp")
# The watcher is compiled once, in its own library.
list(FILTER QUORVEL_SOURCES EXCLUDE REGEX "/presets/zdm/watch/")

target_sources(Quorvel PRIVATE ${QUORVEL_SOURCES})

# The sample loops of the distortion types select with comparisons; assuming that floating-point
# exceptions are never trapped (nothing here enables them) lets the compiler vectorise them.
# Results are the same: the option changes which exception flags may be raised, not values.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set_source_files_properties("${CMAKE_SOURCE_DIR}/dsp/effects/DistortionProcessor.cpp" PROPERTIES COMPILE_OPTIONS -fno-trapping-math)
endif()

# The delay line's interpolation rounds each product before the sum: with contraction off for the
# whole file that holds without a barrier per sample, and with untrapped exceptions assumed (as
# for the distortion) its selects vectorise.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set_source_files_properties("${CMAKE_SOURCE_DIR}/dsp/kit/DelayLine.cpp" PROPERTIES
        COMPILE_OPTIONS "-ffp-contract=off;-fno-trapping-math" COMPILE_DEFINITIONS EXL_NO_FP_CONTRACT=1)
endif()

# Loop heads on 32-byte boundaries. Otherwise where the linker happens to place a function
# decides how its hot loops fall across the processor's fetch blocks: the VST3 library, the CLAP
# and the benchmark link the same objects, and the VST3 ran the same instructions about 3 % slower
# per sample. Padding only: the instructions, and so the output, are the same.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
    target_compile_options(Quorvel PRIVATE -falign-loops=32)
endif()

# OFF leaves out the AVX2 / FMA copies of the hot loops that are otherwise chosen at load time,
# so that a second build can show both copies computing the same output.
option(QUORVEL_CPU_CLONES "Build processor-specific copies of the hot loops" ON)
if(NOT QUORVEL_CPU_CLONES)
    set_property(SOURCE "${CMAKE_SOURCE_DIR}/dsp/kit/FilterLanes.cpp" "${CMAKE_SOURCE_DIR}/dsp/kit/CascadeLanes.cpp"
        "${CMAKE_SOURCE_DIR}/dsp/kit/DelayLine.cpp"
        "${CMAKE_SOURCE_DIR}/dsp/effects/DistortionProcessor.cpp" "${CMAKE_SOURCE_DIR}/dsp/effects/DelayProcessor.cpp"
        "${CMAKE_SOURCE_DIR}/processor/QuorvelAudioProcessor.cpp"
        APPEND PROPERTY COMPILE_DEFINITIONS EXL_NO_CPU_CLONES=1)
endif()
target_include_directories(Quorvel PUBLIC "${CMAKE_SOURCE_DIR}")

target_compile_definitions(Quorvel PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    # The processor ignores MIDI: no controller-emulation parameters next to its own.
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_FLAC=0
    JUCE_MODAL_LOOPS_PERMITTED=1)

target_link_libraries(Quorvel
    PRIVATE
        QuorvelResources
        QuorvelBuildIdentifier
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        ZdmWatch
        QuorvelSystemLibraries
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Consumers of the library (CLAP wrapper, tests, benchmarks) see the JUCE module headers and
# settings the library was compiled with, without compiling the modules a second time.
add_library(QuorvelCore INTERFACE)
target_link_libraries(QuorvelCore INTERFACE Quorvel)
target_include_directories(QuorvelCore INTERFACE $<TARGET_PROPERTY:Quorvel,INCLUDE_DIRECTORIES>)
target_compile_definitions(QuorvelCore INTERFACE $<TARGET_PROPERTY:Quorvel,COMPILE_DEFINITIONS>)
