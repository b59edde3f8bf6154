# Routes over the national-scale network against a Dijkstra oracle.
velko_test(velko_national_route_tests TIMEOUT 900 # the national oracle searches for minutes
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NationalOracleTest.cpp
  LIBS velko_route velko_mkdevice_core platform)
