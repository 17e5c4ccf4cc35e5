cmake_policy(SET CMP0057 NEW)
# Qt stays inside platform/: no product source outside it includes a Qt header.
# Tests, benchmarks and fuzz targets may. Run at configure time (included from the
# top CMakeLists.txt) and as a test (cmake -DORVA_SOURCE_DIR=... -P this file), so an
# include added later fails the test suite too.
if(NOT ORVA_SOURCE_DIR)
  set(ORVA_SOURCE_DIR ${CMAKE_SOURCE_DIR})
endif()
# Files still waiting for their move onto the platform layer (none now); each entry
# goes once its file is clean.
set(orva_qt_include_exceptions)

set(orva_product_folders pack state instrument engine files multidim window)
set(orva_qt_offenders "")
foreach(folder IN LISTS orva_product_folders)
  file(GLOB_RECURSE files RELATIVE ${ORVA_SOURCE_DIR}
    ${ORVA_SOURCE_DIR}/${folder}/*.cpp ${ORVA_SOURCE_DIR}/${folder}/*.h ${ORVA_SOURCE_DIR}/${folder}/*.hpp)
  list(APPEND orva_all_product_files ${files})
endforeach()
list(APPEND orva_all_product_files main.cpp)
foreach(f IN LISTS orva_all_product_files)
  if(f IN_LIST orva_qt_include_exceptions)
    continue()
  endif()
  file(STRINGS ${ORVA_SOURCE_DIR}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]Q")
  if(lines)
    list(APPEND orva_qt_offenders "${f}: ${lines}")
  endif()
endforeach()
if(orva_qt_offenders)
  list(JOIN orva_qt_offenders "\n  " text)
  message(FATAL_ERROR "Qt headers included outside platform/ (reach Qt through the platform layer):\n  ${text}")
endif()
