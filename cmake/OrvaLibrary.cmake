# orva_library(<name> DEPS <libs...>)
# Builds every .cpp below the calling folder into the static library orva_<name>.
# A folder without sources yet gives an interface library, so later work only adds files.
function(orva_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(srcs)
    add_library(orva_${name} STATIC ${srcs} ${hdrs})
    target_include_directories(orva_${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(orva_${name} PUBLIC ${ARG_DEPS})
    # Classes deriving from QObject declare Q_OBJECT only in .cpp-private helpers; moc runs on demand.
    set_target_properties(orva_${name} PROPERTIES AUTOMOC ON)
  else()
    add_library(orva_${name} INTERFACE)
    target_include_directories(orva_${name} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(orva_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# orva_tests(<folder> DEPS <libs...>): one gtest executable per folder of tests/.
function(orva_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(srcs)
    # Every test program: the ceiling of a scripted wait.
    add_executable(test_${folder} ${srcs} ${CMAKE_CURRENT_SOURCE_DIR}/test_ceilings.cpp)
    target_link_libraries(test_${folder} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(test_${folder} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    # Tests find their data files (forms, lists) from the source tree, wherever they run.
    target_compile_definitions(test_${folder} PRIVATE ORVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    set_target_properties(test_${folder} PROPERTIES AUTOMOC ON)
    gtest_discover_tests(test_${folder}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${folder}
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
