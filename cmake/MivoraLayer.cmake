# A layer is a static library made of every .cpp/.h in its folder (and listed subfolders).
function(mivora_layer name)
  cmake_parse_arguments(L "" "" "DIRS;LIBS" ${ARGN})
  set(srcs)
  foreach(d ${L_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h)
    list(APPEND srcs ${s})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# One QtTest executable per tst_*.cpp file of the calling folder, registered with CTest.
function(mivora_tests)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/testutil/*.cpp ${CMAKE_SOURCE_DIR}/tests/testutil/*.h)
  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    add_executable(${n} ${t} ${helpers})
    target_link_libraries(${n} PRIVATE ${T_LIBS} Qt6::Test)
    target_include_directories(${n} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${n} PRIVATE
      MIVORA_FIXTURES="${MIVORA_FIXTURES}"
      MIVORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      MIVORA_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    add_test(NAME ${n} COMMAND ${n})
    set_tests_properties(${n} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MIVORA_LANG=ja" TIMEOUT 600)
  endforeach()
endfunction()
