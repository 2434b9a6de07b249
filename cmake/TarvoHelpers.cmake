# tarvo_add_library(NAME SOURCES... LIBS... [PRIVATE_LIBS...] [PRIVATE_INCLUDES...])
# A static library whose headers sit beside its sources; LIBS are public, as its headers use them;
# PRIVATE_LIBS and PRIVATE_INCLUDES serve its sources alone.
function(tarvo_add_library name)
    cmake_parse_arguments(L "" "" "SOURCES;LIBS;PRIVATE_LIBS;PRIVATE_INCLUDES" ${ARGN})
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
        PRIVATE ${L_PRIVATE_INCLUDES})
    target_link_libraries(${name} PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()

# tarvo_add_test(NAME SOURCES... LIBS...)
# One QtTest program per subsystem, run under CTest on the offscreen platform.
# Every test gets its own scratch folder as TARVO_HOME so test programs never share files.
function(tarvo_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE tarvo_teststartup tarvo_testsupport ${T_LIBS} Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        TIMEOUT 900)
endfunction()
