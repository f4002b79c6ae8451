# Mends to JUCE as Debian ships it. Each is a patch file in cmake/juce-patches/ that says why and
# when it can go, applied at configure time to a copy of the sources it touches in the build
# folder; everything else is compiled from Debian's folder as it is.

find_program(QUORVEL_PATCH_PROGRAM patch REQUIRED)

# The VST3 client: its run-loop bookkeeping (see the patch file).
set(_juce_client "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
set(_juce_client_patch "${CMAKE_SOURCE_DIR}/cmake/juce-patches/vst3-shared-run-loop.patch")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${_juce_client_patch}" "${_juce_client}/VST3/juce_VST3_Wrapper.cpp")

file(READ "${_juce_client}/VST3/juce_VST3_Wrapper.cpp" _juce_vst3_wrapper)
string(FIND "${_juce_vst3_wrapper}" "hostRunLoops.erase (runLoop);" _juce_vst3_fault)
if(_juce_vst3_fault EQUAL -1)
    message(STATUS "JUCE's VST3 client keeps shared run loops already: built without our patch")
else()
    set(_staging "${CMAKE_BINARY_DIR}/juce-patched-staging")
    set(_patched "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_plugin_client")
    file(REMOVE_RECURSE "${_staging}")
    file(MAKE_DIRECTORY "${_staging}/juce_audio_plugin_client")
    file(COPY "${_juce_client}/juce_audio_plugin_client_VST3.cpp" "${_juce_client}/VST3"
        DESTINATION "${_staging}/juce_audio_plugin_client")
    execute_process(
        COMMAND "${QUORVEL_PATCH_PROGRAM}" --batch --forward --strip=1 --input=${_juce_client_patch}
        WORKING_DIRECTORY "${_staging}"
        RESULT_VARIABLE _patch_result
        OUTPUT_VARIABLE _patch_output
        ERROR_VARIABLE _patch_output)
    if(NOT _patch_result EQUAL 0)
        message(FATAL_ERROR "${_juce_client_patch} does not apply to ${_juce_client}:\n${_patch_output}")
    endif()

    # Only files whose content changed are written, so that configuring again rebuilds nothing.
    file(GLOB_RECURSE _staged RELATIVE "${_staging}/juce_audio_plugin_client" "${_staging}/juce_audio_plugin_client/*")
    foreach(_file IN LISTS _staged)
        if(NOT _file MATCHES "\\.orig$")
            configure_file("${_staging}/juce_audio_plugin_client/${_file}" "${_patched}/${_file}" COPYONLY)
        endif()
    endforeach()
    file(REMOVE_RECURSE "${_staging}")
    # The wrapper reaches the module's other headers by relative paths; they must be Debian's
    # own files, which the module header includes too, for their include guards to hold.
    file(CREATE_LINK "${_juce_client}/utility" "${_patched}/utility" SYMBOLIC)

    get_target_property(_client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(TRANSFORM _client_sources REPLACE "^.*/juce_audio_plugin_client_VST3\\.cpp$" "${_patched}/juce_audio_plugin_client_VST3.cpp")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${_client_sources}")
    message(STATUS "JUCE's VST3 client: built from a patched copy in ${_patched}")
endif()
