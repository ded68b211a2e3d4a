# `cmake --install <build>` copies the Brimsolt.vst3 bundle into one VST3 folder. Without --prefix
# that is the user's own folder, where hosts look without administrator rights; with
# --prefix the bundle goes straight into the given folder (for example /usr/lib/vst3).
# Included after juce_add_plugin, which defines the bundle.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    if(WIN32)
        file(TO_CMAKE_PATH "$ENV{LOCALAPPDATA}/Programs/Common/VST3" user_vst3_folder)
    elseif(APPLE)
        set(user_vst3_folder "$ENV{HOME}/Library/Audio/Plug-Ins/VST3")
    else()
        set(user_vst3_folder "$ENV{HOME}/.vst3")
    endif()

    set(CMAKE_INSTALL_PREFIX "${user_vst3_folder}" CACHE PATH "VST3 folder that cmake --install copies Brimsolt.vst3 into" FORCE)
endif()

get_target_property(BRIMSOLT_VST3_BUNDLE_DIR Brimsolt_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
install(DIRECTORY "${BRIMSOLT_VST3_BUNDLE_DIR}" DESTINATION . USE_SOURCE_PERMISSIONS)
