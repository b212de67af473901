# The contact sheet: every control rendered into one PNG for a person to look at.
add_executable(orvalen3_contact_sheet ${CMAKE_CURRENT_SOURCE_DIR}/snapshot/ContactSheet.cpp)
target_include_directories(orvalen3_contact_sheet PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(orvalen3_contact_sheet PRIVATE orvalen3_core)

# The graph view as the editor draws it, with a representative log, for a person to look at.
add_executable(orvalen3_graph_view ${CMAKE_CURRENT_SOURCE_DIR}/snapshot/GraphView.cpp)
target_include_directories(orvalen3_graph_view PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(orvalen3_graph_view PRIVATE orvalen3_core)
