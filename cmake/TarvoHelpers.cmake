# tarvo_add_test(NAME SOURCES... LIBS...)
# One QtTest program per subsystem, run under CTest on the offscreen platform.
# Every test gets its own scratch folder as TARVO_HOME so test programs never share files.
function(tarvo_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE tarvo_testsupport ${T_LIBS} Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        TIMEOUT 900)
endfunction()
