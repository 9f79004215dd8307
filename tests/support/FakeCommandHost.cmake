# The fake command host (FakeCommandHost.h): one header the control tests, the dispatcher's fuzz
# check and the control benchmarks link, built whenever any of them is.
add_library(pictavo_fake_command_host INTERFACE)
target_include_directories(pictavo_fake_command_host INTERFACE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(pictavo_fake_command_host INTERFACE pictavo_control)
