# The skin stage: the interface's images from the manifests in skin/, the weather group drawn in
# code (its maps follow the weather map's tables), and the tap sound.
target_sources(velko_mkdevice_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SkinStage.cpp ${CMAKE_CURRENT_LIST_DIR}/WeatherSkin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TurnArrowImages.cpp)
target_link_libraries(velko_mkdevice_core PUBLIC platform_gdi)
# The builder finds the manifests in share/velko/skin beside the program's folder: installed there,
# and linked there in a build folder, which is laid out as the installed tree. Tests that read
# them themselves are given the folder (the builder's own code is not).
target_compile_definitions(velko_mkdevice_core INTERFACE VELKO_SKIN_MANIFESTS="${CMAKE_CURRENT_LIST_DIR}/skin")
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/share/velko)
file(CREATE_LINK ${CMAKE_CURRENT_LIST_DIR}/skin ${PROJECT_BINARY_DIR}/share/velko/skin SYMBOLIC)
# The main screen's scale bar: which image serves which map level.
target_link_libraries(velko_mkdevice_core PUBLIC skinui)
