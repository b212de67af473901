# The editor pictures: every scene of the editor rendered to PNG files in the build folder for a person
# to look at, and the picture tests over the same scenes. Both measure half a minute of audio and draw
# some thirty windows, so they carry the label "slow".
add_library(orvalen3_editor_scenes STATIC ${CMAKE_CURRENT_SOURCE_DIR}/snapshot/EditorScenes.cpp)
target_include_directories(orvalen3_editor_scenes PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(orvalen3_editor_scenes PUBLIC orvalen3_core)

add_executable(orvalen3_editor_pictures ${CMAKE_CURRENT_SOURCE_DIR}/snapshot/EditorPictures.cpp)
target_link_libraries(orvalen3_editor_pictures PRIVATE orvalen3_editor_scenes)
add_test(NAME EditorPictures COMMAND orvalen3_editor_pictures ${PROJECT_BINARY_DIR}/pictures)
set_tests_properties(EditorPictures PROPERTIES LABELS slow TIMEOUT 300)

add_executable(test_editor_pictures ${CMAKE_CURRENT_SOURCE_DIR}/snapshot/EditorPicturesTest.cpp)
target_link_libraries(test_editor_pictures PRIVATE orvalen3_editor_scenes orvalen3_test_main)
gtest_discover_tests(test_editor_pictures DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS slow)
