# Map matching, the position-on-road engines, the driving trail and the simulated drive.
velko_test(position_match_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MapMatcherScenarioTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MapMatcherRulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MapMatcherTrackingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JunctionChoiceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DrawnCarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MapMatcherReadPathTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PositionEnginesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocusRecorderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RouteSimulatorTest.cpp
  LIBS velko_position velko_mkdevice_core)

# A planned route on the sample region: the simulated drive, and a synthesised log matched back
# by the tools.
velko_test(position_match_route_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SampleRouteDriveTest.cpp
  LIBS velko_position velko_route velko_mkdevice_core)
if(TARGET position_match_route_tests)
  target_compile_definitions(position_match_route_tests PRIVATE
    GPSSYNTH_EXE="$<TARGET_FILE:velko-gpssynth>" GPSMATCH_EXE="$<TARGET_FILE:velko-gpsmatch>")
  add_dependencies(position_match_route_tests velko-gpssynth velko-gpsmatch)
endif()

# Every junction of the sample region that lies within 20 m of another, driven through on every
# way it may be left, with and without a route.
velko_test(position_junction_sweep_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SampleJunctionSweepTest.cpp
  LIBS velko_position velko_mkdevice_core)

# The matched place through every junction of the sample region that lies within 20 m of another,
# at 5 to 50 km/h, exact and with scatter.
velko_test(position_place_sweep_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SampleMatchedPlaceSweepTest.cpp
  LIBS velko_position velko_mkdevice_core)
if(TARGET position_place_sweep_tests)
  add_test(NAME position_place_sweep_settings
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/place_sweep_settings_test.sh $<TARGET_FILE:position_place_sweep_tests>)
  set_tests_properties(position_place_sweep_settings PROPERTIES TIMEOUT 300)
endif()
