# The drawing stage: map layers, shields, facilities, traffic links, guide points, configuration,
# and the sample region's land cover.
target_sources(velko_mkdevice_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/DrawingStage.cpp ${CMAKE_CURRENT_LIST_DIR}/LandCover.cpp
               ${CMAKE_CURRENT_LIST_DIR}/DrawingAreas.cpp ${CMAKE_CURRENT_LIST_DIR}/DrawingRoads.cpp
               ${CMAKE_CURRENT_LIST_DIR}/DrawingLabels.cpp ${CMAKE_CURRENT_LIST_DIR}/DrawingFacilities.cpp
               ${CMAKE_CURRENT_LIST_DIR}/DrawingTrafficLinks.cpp ${CMAKE_CURRENT_LIST_DIR}/DrawingGuidePoints.cpp
               ${CMAKE_CURRENT_LIST_DIR}/DrawingConfiguration.cpp)
target_link_libraries(velko_mkdevice_core PUBLIC velkobase)
