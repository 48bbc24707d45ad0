add_executable(picture_dump picture_dump.cpp)
target_link_libraries(picture_dump PRIVATE app)
