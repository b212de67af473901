# The editor pictures: every scene of the editor rendered to PNG files in the build folder for a person
# to look at; CI renders them too. The picture tests in test_editor check the same scenes.
add_library(orvalen3_editor_scenes STATIC ${CMAKE_CURRENT_SOURCE_DIR}/snapshot/EditorScenes.cpp)
target_include_directories(orvalen3_editor_scenes PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(orvalen3_editor_scenes PUBLIC orvalen3_core)

add_executable(orvalen3_editor_pictures ${CMAKE_CURRENT_SOURCE_DIR}/snapshot/EditorPictures.cpp)
target_link_libraries(orvalen3_editor_pictures PRIVATE orvalen3_editor_scenes)
add_test(NAME EditorPictures COMMAND orvalen3_editor_pictures ${PROJECT_BINARY_DIR}/pictures)

target_link_libraries(test_editor PRIVATE orvalen3_editor_scenes)
